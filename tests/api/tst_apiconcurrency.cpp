// One client used from a pool thread and the GUI thread at once: member reads started with
// QtConcurrent::run while the GUI thread sends its own requests on the same client. Every
// network call stays on the client's thread; the operations take turns.
#include "ApiTestSupport.h"

#include "api/LwSqlStatements.h"
#include "util/Utils.h"

#include <QDateTime>
#include <QFuture>
#include <QtConcurrent>

#include <atomic>

using ApiTest::Transport;

#if defined(__SANITIZE_THREAD__)
// The stand-in box is started with QProcess while Qt's own threads run; the forked child only
// calls exec, which ThreadSanitizer's default would refuse.
extern "C" const char *__tsan_default_options() {
    return "die_after_fork=0";
}
#endif

class TestApiConcurrency : public QObject {
    Q_OBJECT

private:
    LockboxSim m_sim;
    std::unique_ptr<LwTcpApi> m_api;
    int m_members = 0;

    // Waits for a pool job with the GUI thread's event loop turning (the job's requests are sent
    // from here).
    template <typename T> static bool finish(const QFuture<T> &future) {
        return QTest::qWaitFor([&] { return future.isFinished(); }, 60000);
    }

private slots:
    void initTestCase() {
        LwTest::isolateSettings();
        Utils::setTimeScale(0.5);
        QVERIFY(ApiTest::startBox(m_sim, Transport::Https, {"--members", "1500"}));
        ApiTest::pinCertificate(m_sim);
        m_api = std::make_unique<LwTcpApi>();
        m_api->startConnect(ApiTest::adminLogin(m_sim, Transport::Https));
        QVERIFY(ApiTest::waitForChain(*m_api));
        QVERIFY(m_api->status()->ready());
        m_members = m_sim.value(0, "SELECT COUNT(*) FROM MEMBERS").toInt();
        QVERIFY(m_members >= 1500);
    }

    void poolReadWhileGuiSendsRequests() {
        for (int round = 0; round < 3; ++round) {
            QFuture<QList<LockMember>> read =
                QtConcurrent::run([this] { return m_api->readMembers(); });

            // The GUI thread's own commands on the same client, while the read runs.
            const int lockTime = m_api->getLockTime();
            QVERIFY(qAbs(lockTime - QDateTime::currentSecsSinceEpoch()) <= 5);
            QCOMPARE(m_api->execDvSerial(false, 2, 0), 0);
            // Not asked while the read holds the client; never lost.
            QVERIFY(m_api->checkSession(20) != LwTcpApi::Session::Lost);
            const int id = 50000 + round;
            LockMember m;
            m.id = id;
            m.lastName = QString::fromUtf8("Gleichzeitig-%1").arg(round);
            m.active = 1;
            m.persNumber = id;
            QCOMPARE(m_api->saveMember(m, false), 0);

            QVERIFY(finish(read));
            const QList<LockMember> members = read.result();
            // The read saw the table either before or after the insert, never a mixture.
            QVERIFY2(members.size() == m_members + round || members.size() == m_members + round + 1,
                     qPrintable(QString::number(members.size())));
            QVERIFY(!members.first().lastName.isEmpty());
            QCOMPARE(m_sim.value(0, QString("SELECT LASTNAME FROM MEMBERS WHERE ID = %1").arg(id))
                         .toString(),
                     m.lastName);
        }
        QCOMPARE(m_api->readMembers().size(), m_members + 3);
    }

    void twoPoolThreadsAndTheGuiThread() {
        const int expected = m_sim.value(0, "SELECT COUNT(*) FROM MEMBERS").toInt();
        const int rights = m_sim.value(0, "SELECT COUNT(*) FROM RIGHTS").toInt();
        auto countRights = [](const QList<LockMember> &members) {
            qsizetype n = 0;
            for (const LockMember &m : members) {
                n += m.rights[0].size() + m.rights[1].size() + m.rights[2].size();
            }
            return n;
        };
        QFuture<QList<LockMember>> a = QtConcurrent::run([this] { return m_api->readMembers(); });
        QFuture<LwDbResult> b = QtConcurrent::run(
            [this] { return m_api->querySql(LwSqlStatements::selectRights(), 45); });
        const QList<LockMember> mine = m_api->readMembers();
        QVERIFY(finish(a));
        QVERIFY(finish(b));
        QCOMPARE(mine.size(), expected);
        QCOMPARE(a.result().size(), expected);
        QCOMPARE(countRights(mine), rights);
        QCOMPARE(countRights(a.result()), rights);
        QCOMPARE(b.result().rows.size(), rights);
    }

    void poolThreadSendsEveryKind() {
        QFuture<QString> job = QtConcurrent::run([this]() -> QString {
            if (m_api->getLockTime() <= 0) {
                return "lock time";
            }
            if (m_api->readControllerUserList() != 0) {
                return "controller list";
            }
            LockMember m;
            m.id = 51000;
            m.lastName = "O'Pool";
            m.active = 1;
            m.persNumber = 51000;
            if (m_api->saveMember(m, false) != 0) {
                return "insert";
            }
            StdRights rights;
            rights.rights = {QList<int>{2, 3}, QList<int>{5}, QList<int>{}};
            if (m_api->saveRights(m, rights) != 0) {
                return "rights";
            }
            if (m_api->deactivateMember(51000) != 0) {
                return "deactivate";
            }
            if (m_api->checkSession(20) != LwTcpApi::Session::Alive) {
                return "session";
            }
            m_api->execDvSerial(true, 2, 0);
            if (m_api->waitForReply(20) != 0 || m_api->lastRc() != 0) {
                return "async command";
            }
            return {};
        });
        QVERIFY(finish(job));
        QCOMPARE(job.result(), QString());
        QCOMPARE(m_sim.value(0, "SELECT ACTIVE FROM MEMBERS WHERE ID = 51000").toInt(), 0);
        QCOMPARE(m_sim.value(0, "SELECT COUNT(*) FROM RIGHTS WHERE MEMBERS_ID = 51000").toInt(), 3);
    }

    void statusReadWhileChainRuns() {
        std::atomic<bool> stop{false};
        QFuture<int> reader = QtConcurrent::run([&] {
            int readyCount = 0;
            while (!stop.load()) {
                const LwStatusValues v = m_api->status()->values();
                readyCount += v.ready ? 1 : 0;
                (void)m_api->configRecord();
                (void)m_api->memberList().size();
                (void)m_api->lastUrl();
            }
            return readyCount;
        });
        for (int i = 0; i < 5; ++i) {
            m_api->startConnect(ApiTest::adminLogin(m_sim, Transport::Https));
            QVERIFY(ApiTest::waitForChain(*m_api));
            QVERIFY(m_api->status()->ready());
        }
        stop = true;
        QVERIFY(finish(reader));
    }
};

QTEST_GUILESS_MAIN(TestApiConcurrency)
#include "tst_apiconcurrency.moc"
