// Exports while the poller rebuilds the same lock systems: member lists are read again on pool
// threads and status blocks and configuration records are rewritten by fresh connection
// chains while the export worker copies them. Also built with ThreadSanitizer, which must stay
// silent; the documents must be whole and the last one must show the final state.
#include "ExportTestTools.h"
#include "ExportWindowSupport.h"
#include "TestSupport.h"

#include "api/LwTcpApi.h"
#include "export/OverviewDocument.h"
#include "ui/LockwardenOverviewPrinter.h"
#include "ui/lwMessageBox.h"

#include <QFuture>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

using namespace ExportTest;
using namespace ExportWindow;

#if defined(__SANITIZE_THREAD__)
// The stand-in box is started with QProcess while Qt's own threads run; the forked child only
// calls exec, which ThreadSanitizer's default would refuse.
extern "C" const char *__tsan_default_options() {
    return "die_after_fork=0";
}
#endif

class TestExportPolling : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void exportWhilePolling();
    void workerWhileListsAreReplaced();

private:
    LockboxSim m_sim;
    std::unique_ptr<lwStudioMainForm> m_window;
};

void TestExportPolling::initTestCase() {
    LwTest::isolateSettings();
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.boxes = 3;
    options.arguments = {"--members", "150", "--page-size", "40", "--server-name", "Filiale"};
    QVERIFY2(m_sim.start(options), qPrintable(m_sim.errorString()));
    storeFleet(m_sim, 3);
    m_window = openWindow();
    QVERIFY(m_window);
    QTRY_VERIFY_WITH_TIMEOUT(online(*m_window, 3), 60000);
}

void TestExportPolling::cleanupTestCase() {
    m_window.reset();
}

void TestExportPolling::exportWhilePolling() {
    QTemporaryDir dir;
    const QStringList names = {"runde.pdf", "runde.csv", "runde.html", "runde2.pdf"};
    for (int round = 0; round < names.size(); ++round) {
        const QString renamed = QStringLiteral("Filiale Ä%1").arg(round);
        QVERIFY(m_sim.configure({{"serverName", renamed}}, round % 3));

        LockwardenConnection *chainTarget = m_window->connections[round % 3]->connection;
        LockwardenConnection *pollTarget = m_window->connections[(round + 1) % 3]->connection;
        LockwardenConnection *readTarget = m_window->connections[(round + 2) % 3]->connection;
        QThreadPool *pool = QThreadPool::globalInstance();

        // What a command does after changing lock users: the poller reads the list again.
        pollTarget->invalidateMembers();
        pollTarget->status()->changed = true;
        // A list read again while the old one stays cached, and the tree rebuilt from it.
        QFuture<void> read = QtConcurrent::run(pool, [readTarget] { readTarget->reloadMembers(); });
        readTarget->status()->changed = true;
        // A fresh connection chain rewrites a documented system's status block and record; it
        // starts once the export command runs (the system was online when it was chosen).
        QFuture<void> chain;
        bool chainStarted = false;
        QTimer::singleShot(0, [&chain, &chainStarted, pool, chainTarget] {
            chain = QtConcurrent::run(pool, [chainTarget] { chainTarget->api()->reconnect(); });
            chainStarted = true;
        });

        const QString path = dir.filePath(names[round]);
        lwMessageBox::takeAnswered();
        lwMessageBox::setNextAnswer(1);
        answerSaveDialog(path);
        m_window->lwPdf();
        const auto answered = lwMessageBox::takeAnswered();
        QCOMPARE(answered.size(), 1);
        QCOMPARE(answered[0].message, QStringLiteral("Die Datei wurde erfolgreich gespeichert"));
        QVERIFY(m_window->isEnabled());

        const QString text =
            path.endsWith(".pdf") ? pdfText(path) : QString::fromUtf8(readAll(path));
        QVERIFY2(text.contains("Lockwarden Export"), qPrintable(path));
        QVERIFY(text.contains("Einstellung"));

        QVERIFY(chainStarted);
        QTRY_VERIFY_WITH_TIMEOUT(chain.isFinished(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(read.isFinished(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(online(*m_window, 3), 60000);
        QCOMPARE(chainTarget->status()->serverName(), renamed);
    }

    // Settled: the last export shows every system's final name and all its active members.
    const QString path = dir.filePath("ende.csv");
    lwMessageBox::setNextAnswer(1);
    answerSaveDialog(path);
    m_window->lwPdf();
    const QString csv = QString::fromUtf8(readAll(path));
    for (int box = 0; box < 3; ++box) {
        const QString name = m_window->connections[box]->connection->status()->serverName();
        QVERIFY(name.startsWith(QStringLiteral("Filiale Ä")));
        QVERIFY(csv.contains("\n" + name + "\t\nEinstellung\tWert\t\n"));
        const int active =
            m_sim.value(box, "SELECT COUNT(*) FROM MEMBERS WHERE ACTIVE <> 0").toInt();
        const InfoTable members =
            OverviewDocument::build(
                {OverviewDocument::snapshot(*m_window->connections[box]->connection)})
                .last();
        QCOMPARE(members.rows.size(), active);
    }
}

void TestExportPolling::workerWhileListsAreReplaced() {
    // The export worker's reading step (a copy of each system's status block, record and
    // cached list, then the document) run back to back on a pool thread, while every system's
    // member list is read from its lock again and again and replaced in the cache. A final
    // run of the whole worker writes the file.
    QList<LockwardenConnection *> connections;
    for (theLwConnection *record : std::as_const(m_window->connections))
        connections << record->connection;
    std::atomic<bool> stop{false};
    std::atomic<int> builds{0};
    std::atomic<int> incomplete{0};
    QFuture<void> worker = QtConcurrent::run(QThreadPool::globalInstance(), [&] {
        while (!stop.load()) {
            QList<ExportLockSnapshot> systems;
            for (const LockwardenConnection *c : std::as_const(connections))
                systems << OverviewDocument::snapshot(*c);
            // The lists stay cached while they are replaced: every system keeps its table.
            if (OverviewDocument::build(systems).size() != 2 + 3 * 3)
                ++incomplete;
            ++builds;
        }
    });
    QFuture<void> readers = QtConcurrent::run(QThreadPool::globalInstance(), [&] {
        for (int round = 0; round < 3; ++round) {
            for (LockwardenConnection *c : std::as_const(connections))
                c->reloadMembers();
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(readers.isFinished(), 120000);
    stop = true;
    QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 60000);
    QVERIFY(builds.load() > 0);
    QCOMPARE(incomplete.load(), 0);

    QTemporaryDir dir;
    LockwardenOverviewPrinter printer;
    printer.format = LockwardenOverviewPrinter::Csv;
    printer.fileName = dir.filePath("danach.csv");
    QFuture<void> last =
        QtConcurrent::run(QThreadPool::globalInstance(), [&] { printer.generate(connections); });
    QTRY_VERIFY_WITH_TIMEOUT(last.isFinished(), 60000);
    QVERIFY(printer.finished.load());
    QVERIFY(!printer.failed);
    QVERIFY(readAll(printer.fileName).startsWith("Lockwarden Export\t\n"));
}

QTEST_MAIN(TestExportPolling)
#include "tst_exportpolling.moc"
