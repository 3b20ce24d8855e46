// Every CSV the console writes, one table: a text that a spreadsheet would run as a formula gets
// a leading apostrophe in whichever cell it stands, whether it came from a box (server names,
// versions, names), from a lock list file (hosts) or from the console's own trail (details);
// numbers the console formats itself stay bare.
#include "audit/AuditEntry.h"
#include "audit/AuditFilterModel.h"
#include "audit/AuditTableModel.h"
#include "export/CsvTableWriter.h"
#include "export/OverviewDocument.h"
#include "policy/DesiredStateFile.h"
#include "search/AccessOverview.h"
#include "search/FleetAccessReport.h"

#include <QBuffer>
#include <QtTest>

#include <functional>

namespace {

const QString hostile = QStringLiteral("=HYPERLINK(\"http://x\")");
const QString guarded = QLatin1Char('\'') + hostile;

// One lock system whose every text from outside is hostile.
ExportLockSnapshot hostileSystem() {
    ExportLockSnapshot snap;
    snap.status.serverName = hostile;
    snap.status.login.host = QStringLiteral("+tresor.example");
    snap.status.login.port = 443;
    snap.status.numberOfLocks = 1;
    snap.status.version = QStringLiteral("-3.1");
    snap.status.ready = true;
    LockMember m;
    m.lastName = QStringLiteral("@Müller");
    m.firstName = QStringLiteral("Jörg");
    m.persNumber = 4711;
    m.lockUser = -2;
    m.active = 1;
    m.rights = {QList<int>{2}, {}, {}};
    snap.members = QList<LockMember>{m};
    return snap;
}

QString accessReportCsv() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    FleetAccessReport::writeCsv(buffer, {hostileSystem()});
    return QString::fromUtf8(buffer.data());
}

QString auditCsv() {
    AuditEntry entry = AuditEntry::of("lock-user-delete");
    entry.onSystem(QStringLiteral("+tresor.example:443"), hostile);
    entry.withDetail(QStringLiteral("-1+2"));
    entry.time = QDateTime::currentDateTimeUtc();
    AuditTableModel entries;
    entries.setEntries({entry});
    AuditFilterModel filtered;
    filtered.setEntries(&entries);
    return CsvTableWriter::toCsv({filtered.table()});
}

} // namespace

Q_DECLARE_METATYPE(std::function<QString()>)

class TestCsvGuard : public QObject {
    Q_OBJECT

private slots:
    void everyCsvGuardsEveryTextCell_data() {
        QTest::addColumn<std::function<QString()>>("write");
        QTest::addColumn<QStringList>("cells"); // cells the file must hold, tab-delimited
        QTest::newRow("fleet export: server name, host, version; numbers bare")
            << std::function<QString()>(
                   [] { return CsvTableWriter::toCsv(OverviewDocument::build({hostileSystem()})); })
            << QStringList{guarded, "'+tresor.example", "'-3.1", "4711", "-2", "'@Müller, Jörg"};
        QTest::newRow("access report: names and system; numbers bare")
            << std::function<QString()>(accessReportCsv)
            << QStringList{"4711", "'@Müller, Jörg", guarded, "-2"};
        QTest::newRow("access overview of one person: system and host")
            << std::function<QString()>([] {
                   const AccessOverview::Person person{QStringLiteral("@Müller"),
                                                       QStringLiteral("Jörg"), 4711};
                   return CsvTableWriter::toCsv({AccessOverview::build(person, {hostileSystem()})});
               })
            << QStringList{guarded, "'+tresor.example:443", "-2"};
        QTest::newRow("console's trail: host, server and detail")
            << std::function<QString()>(auditCsv)
            << QStringList{"'+tresor.example:443", guarded, "'-1+2"};
        // Its fields are separated by ";": read here as the other files are.
        QTest::newRow("desired-state snapshot: names and host; numbers and rights bare")
            << std::function<QString()>([] {
                   return QString::fromUtf8(DesiredStateFile::snapshot({hostileSystem()}).bytes)
                       .replace(QLatin1Char(';'), QLatin1Char('\t'));
               })
            << QStringList{"4711", "'@Müller", "Jörg", "'+tresor.example", "1:2"};
    }
    void everyCsvGuardsEveryTextCell() {
        QFETCH(std::function<QString()>, write);
        QFETCH(QStringList, cells);
        QStringList written;
        for (const QString &line : write().split(QLatin1Char('\n')))
            written << line.split(QLatin1Char('\t'));
        for (const QString &cell : cells)
            QVERIFY2(written.contains(cell), qPrintable(cell + " not in " + written.join('|')));
        // Nothing hostile is left bare.
        QVERIFY(!written.contains(hostile));
        QVERIFY(!written.contains(QStringLiteral("+tresor.example")));
        QVERIFY(!written.contains(QStringLiteral("+tresor.example:443")));
    }
};

QTEST_GUILESS_MAIN(TestCsvGuard)
#include "tst_csvguard.moc"
