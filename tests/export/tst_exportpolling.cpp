// Exports while the poller rebuilds the same lock systems: member lists are read again on pool
// threads and status blocks and configuration records are rewritten by fresh connection
// chains while the export worker copies them. Also built with ThreadSanitizer, which must stay
// silent; the documents must be whole and the last one must show the final state.
#include "ExportTestTools.h"
#include "ExportWindowSupport.h"
#include "TestSupport.h"

#include "api/LwTcpApi.h"
#include "export/OverviewDocument.h"
#include "ui/lwMessageBox.h"

#include <QFuture>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

using namespace ExportTest;
using namespace ExportWindow;

class TestExportPolling : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void exportWhilePolling();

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

QTEST_MAIN(TestExportPolling)
#include "tst_exportpolling.moc"
