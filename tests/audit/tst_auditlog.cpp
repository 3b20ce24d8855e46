// The audit trail's writer: entries read back exactly (quotes, line breaks, umlauts, 64-bit
// numbers; never a line feed inside a line), rotation that keeps the chain, two writers on one
// file, a file that ends in a cut-off line, writers on pool threads at once, and a write that
// fails (file size limit, no permission): reported once, cut back, caught up later.
#include "../export/ExportTestTools.h"
#include "AuditTestTools.h"

#include "audit/AuditChain.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <thread>
#include <vector>

#include <sys/fsuid.h>
#include <unistd.h>

using namespace AuditTest;

namespace {

QString currentFile(const QTemporaryDir &dir) {
    return dir.filePath(AuditLog::currentFileName());
}

// Takes write permission away for as long as it lives: the directory and the file read-only,
// and (as root, whom permissions do not bind) this thread acting as nobody.
class NoPermission {
public:
    NoPermission(const QString &directory, const QString &file)
        : m_directory(directory), m_file(file) {
        QFile::setPermissions(m_file, QFile::ReadOwner);
        QFile::setPermissions(m_directory, QFile::ReadOwner | QFile::ExeOwner);
        if (geteuid() == 0)
            setfsuid(65534);
    }
    ~NoPermission() {
        if (geteuid() == 0)
            setfsuid(0);
        QFile::setPermissions(m_directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner);
    }

private:
    QString m_directory;
    QString m_file;
};

QStringList numbers(const QList<AuditEntry> &list) {
    QStringList out;
    for (const AuditEntry &entry : list)
        out << (entry.action == QLatin1String(AuditAction::auditFailure) ? QStringLiteral("failure")
                                                                         : numberOf(entry));
    return out;
}

QStringList range(int from, int to) {
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QString::number(i);
    return out;
}

} // namespace

class TestAuditLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entryRoundTrip_data();
    void entryRoundTrip();
    void rotationKeepsChain();
    void twoWritersOneChain();
    void cutOffTail();
    void writerThreadsAtOnce();
    void failedWrite_data();
    void failedWrite();
};

void TestAuditLog::entryRoundTrip_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<qint64>("persNumber");
    QTest::addColumn<qint64>("lockUser");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("detail");
    QTest::newRow("plain") << "Tresor" << qint64(777001) << qint64(81) << 0 << "";
    QTest::newRow("quotes and backslashes")
        << "Kasse \"Nord\" \\ 2" << qint64(1) << qint64(2) << 130 << "file=C:\\x \"y\".pdf";
    QTest::newRow("line breaks, tab, control characters")
        << "a\nb" << qint64(0) << qint64(0) << 0 << QString("z1\r\nz2\tz3\x01\x7f");
    QTest::newRow("umlauts") << "Schließfach Süd" << qint64(5) << qint64(0) << 0 << "Übergabe €";
    QTest::newRow("personnel number beyond 2^53")
        << "Tresor" << qint64(9007199254740993) << qint64(0) << 0 << "";
    QTest::newRow("console's own code") << "" << qint64(0) << qint64(0) << -3 << "";
}

// What goes in comes back out, on one line of its own that the chain accepts.
void TestAuditLog::entryRoundTrip() {
    QFETCH(QString, server);
    QFETCH(qint64, persNumber);
    QFETCH(qint64, lockUser);
    QFETCH(int, code);
    QFETCH(QString, detail);
    QTemporaryDir dir;
    AuditLog log(dir.path());
    log.setConsoleUser(4711);
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    QCOMPARE(log.record(AuditEntry::of(AuditAction::memberDistribute)
                            .onSystem("10.0.0.7:443", server)
                            .withPerson(persNumber, lockUser)
                            .withCode(code)
                            .withDetail(detail)),
             0);

    QCOMPARE(lines(currentFile(dir)).size(), 1);
    QVERIFY(readBytes(currentFile(dir)).endsWith('\n'));
    const AuditVerdict verdict = AuditVerifier::verify(AuditLog::chainFiles(dir.path()));
    QVERIFY2(verdict.intact(), qPrintable(AuditVerifier::report(verdict)));
    QCOMPARE(verdict.entries, 1);
    const QList<AuditEntry> back = entries(dir.path());
    QCOMPARE(back.size(), 1);
    const AuditEntry &e = back[0];
    QCOMPARE(e.action, QString(AuditAction::memberDistribute));
    QCOMPARE(e.system, QString("10.0.0.7:443"));
    QCOMPARE(e.server, server);
    QCOMPARE(e.persNumber, persNumber);
    QCOMPARE(e.lockUser, lockUser);
    QCOMPARE(e.code, std::optional<int>(code));
    QCOMPARE(e.outcome, AuditAction::outcomeOf(code));
    QCOMPARE(e.detail, detail);
    QCOMPARE(e.consoleUser, qint64(4711));
    QCOMPARE(e.osUser, log.osUser());
    QVERIFY(!e.osUser.isEmpty());
    QCOMPARE(e.time.timeSpec(), Qt::UTC);
    QVERIFY(e.time >= before && e.time <= QDateTime::currentDateTimeUtc());
}

// Files rotate at the size; each new file goes on from the last hash of the one before.
void TestAuditLog::rotationKeepsChain() {
    QTemporaryDir dir;
    AuditLog log(dir.path());
    log.setRotationBytes(1500);
    for (int i = 1; i <= 40; ++i)
        QCOMPARE(log.record(numbered(i)), 0);

    const QStringList files = AuditLog::chainFiles(dir.path());
    QVERIFY2(files.size() >= 5, qPrintable(files.join(' ')));
    QCOMPARE(QFileInfo(files[0]).fileName(), QString("audit-000001.jsonl"));
    QCOMPARE(QFileInfo(files[1]).fileName(), QString("audit-000002.jsonl"));
    QCOMPARE(files.last(), currentFile(dir));
    for (int i = 0; i < files.size(); ++i) {
        QVERIFY(QFileInfo(files[i]).size() <= 1500);
        if (i == 0) {
            QVERIFY(lines(files[i]).first().startsWith("{\"prev\":\"" + AuditChain::zeroHash()));
        } else {
            const QByteArray lastBefore = lines(files[i - 1]).last();
            QVERIFY(lines(files[i]).first().startsWith("{\"prev\":\"" +
                                                       AuditChain::sha256Hex(lastBefore)));
        }
    }
    const AuditVerdict verdict = AuditVerifier::verify(files);
    QVERIFY2(verdict.intact(), qPrintable(AuditVerifier::report(verdict)));
    QCOMPARE(verdict.entries, 40);
    QCOMPARE(numbers(entries(dir.path())), range(1, 40));
}

// Two writers on one trail (two consoles of one user): each continues from what the other
// wrote, also across a rotation done by the other.
void TestAuditLog::twoWritersOneChain() {
    QTemporaryDir dir;
    AuditLog first(dir.path());
    AuditLog second(dir.path());
    second.setRotationBytes(2000);
    for (int i = 1; i <= 30; ++i)
        QCOMPARE((i % 3 == 0 ? second : first).record(numbered(i)), 0);
    QVERIFY(AuditLog::chainFiles(dir.path()).size() >= 2);
    const AuditVerdict verdict = AuditVerifier::verify(AuditLog::chainFiles(dir.path()));
    QVERIFY2(verdict.intact(), qPrintable(AuditVerifier::report(verdict)));
    QCOMPARE(numbers(entries(dir.path())), range(1, 30));
}

// A file that ends in a cut-off line (a crash mid-write elsewhere): later entries start on a
// line of their own and chain on from the cut-off bytes, so only that line is reported.
void TestAuditLog::cutOffTail() {
    QTemporaryDir dir;
    AuditLog log(dir.path());
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(log.record(numbered(i)), 0);
    QFile file(currentFile(dir));
    QVERIFY(file.open(QIODevice::Append));
    const QByteArray cut = lines(currentFile(dir)).last().left(50);
    file.write(cut);
    file.close();
    QCOMPARE(AuditVerifier::verify({currentFile(dir)}).problem, int(AuditVerdict::Cut));

    QCOMPARE(log.record(numbered(4)), 0);
    const QList<QByteArray> written = lines(currentFile(dir));
    QCOMPARE(written.size(), 5);
    QCOMPARE(written[3], cut);
    QVERIFY(written[4].startsWith("{\"prev\":\"" + AuditChain::sha256Hex(cut) + "\""));
    const AuditVerdict verdict = AuditVerifier::verify({currentFile(dir)});
    QCOMPARE(verdict.problem, int(AuditVerdict::Malformed));
    QCOMPARE(verdict.line, 4);
    QCOMPARE(numbers(entries(dir.path())), range(1, 4));
}

// Writers on threads of their own and on this thread at once, with rotations among them: one chain,
// every entry once, each writer's entries in its order.
void TestAuditLog::writerThreadsAtOnce() {
    QTemporaryDir dir;
    AuditLog log(dir.path());
    log.setRotationBytes(64 * 1024);
    constexpr int Writers = 8;
    constexpr int PerWriter = 150;
    // Plain threads: the hand-over of a thread pool's task happens inside Qt's own locking,
    // which ThreadSanitizer cannot see, and would be reported as a race of this suite.
    std::array<int, Writers> failures{};
    std::vector<std::thread> writers;
    for (int w = 1; w <= Writers; ++w) {
        writers.emplace_back([&log, &failures, w] {
            for (int i = 0; i < PerWriter; ++i)
                failures[size_t(w - 1)] += log.record(numbered(w * 1000 + i)) != 0;
        });
    }
    // Every thread is joined before a comparison may end the test function.
    int ownFailures = 0;
    for (int i = 0; i < PerWriter; ++i)
        ownFailures += log.record(numbered(i)) != 0;
    for (std::thread &writer : writers)
        writer.join();
    QCOMPARE(ownFailures, 0);
    for (const int failed : failures)
        QCOMPARE(failed, 0);

    const QStringList files = AuditLog::chainFiles(dir.path());
    QVERIFY(files.size() >= 2);
    const AuditVerdict verdict = AuditVerifier::verify(files);
    QVERIFY2(verdict.intact(), qPrintable(AuditVerifier::report(verdict)));
    QCOMPARE(verdict.entries, (Writers + 1) * PerWriter);
    QList<int> next(Writers + 1, 0);
    for (const AuditEntry &entry : entries(dir.path())) {
        const int number = numberOf(entry).toInt();
        const int writer = number / 1000;
        QCOMPARE(number % 1000, next[writer]);
        ++next[writer];
    }
    QCOMPARE(next, QList<int>(Writers + 1, PerWriter));
}

void TestAuditLog::failedWrite_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<int>("error");
    QTest::newRow("file size limit, nothing fits") << "limit 0" << EFBIG;
    QTest::newRow("file size limit, part of a line fits") << "limit 100" << EFBIG;
    QTest::newRow("no permission") << "read-only" << EACCES;
}

// A write that fails leaves the file as it was and is reported once; the entries are held back
// and written after a record of the failure once writing works again.
void TestAuditLog::failedWrite() {
    QFETCH(QString, cause);
    QFETCH(int, error);
    QTemporaryDir dir;
    AuditLog log(dir.path());
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(log.record(numbered(i)), 0);
    const QByteArray before = readBytes(currentFile(dir));
    QSignalSpy failed(&log, &AuditLog::writeFailed);
    QSignalSpy recovered(&log, &AuditLog::writeRecovered);

    int codes[2] = {0, 0};
    {
        std::unique_ptr<ExportTest::FileSizeLimit> limit;
        std::unique_ptr<NoPermission> readOnly;
        if (cause.startsWith("limit")) {
            limit =
                std::make_unique<ExportTest::FileSizeLimit>(before.size() + cause.mid(6).toInt());
            QVERIFY(limit->active());
        } else {
            readOnly = std::make_unique<NoPermission>(dir.path(), currentFile(dir));
        }
        codes[0] = log.record(numbered(4));
        codes[1] = log.record(numbered(5));
    }
    QCOMPARE(codes[0], error);
    QVERIFY(codes[1] != 0);
    QCOMPARE(failed.size(), 1);
    QVERIFY(!failed[0][0].toString().isEmpty());
    QVERIFY(log.failing());
    QCOMPARE(log.heldBack(), 2);
    QCOMPARE(readBytes(currentFile(dir)), before); // nothing half written stays behind
    QVERIFY(AuditVerifier::verify({currentFile(dir)}).intact());

    QCOMPARE(log.retry(), 0);
    QCOMPARE(recovered.size(), 1);
    QCOMPARE(recovered[0][0].toInt(), 2);
    QCOMPARE(recovered[0][1].toInt(), 0);
    QVERIFY(!log.failing());
    QCOMPARE(log.retry(), 0);
    QCOMPARE(recovered.size(), 1);
    const QList<AuditEntry> back = entries(dir.path());
    QCOMPARE(numbers(back), QStringList({"1", "2", "3", "failure", "4", "5"}));
    QCOMPARE(back[3].outcome, QString(AuditAction::failed));
    QVERIFY2(back[3].detail.contains("held=2 dropped=0 error="), qPrintable(back[3].detail));
    const AuditVerdict verdict = AuditVerifier::verify(AuditLog::chainFiles(dir.path()));
    QVERIFY2(verdict.intact(), qPrintable(AuditVerifier::report(verdict)));
}

QTEST_GUILESS_MAIN(TestAuditLog)
#include "tst_auditlog.moc"
