// Every blocking operation of the client owns its result: a request that is replaced, refused,
// answered without a valid rc, cut off, or given up ends that operation with a failure, never
// with an earlier result; the operation slot has a deadline and refuses the holder's own thread
// coming back through the event loop; a quit ends every operation at once.
#include "ApiTestSupport.h"

#include "api/LwSqlStatements.h"
#include "util/Utils.h"
#include "util/Wait.h"

#include <QElapsedTimer>
#include <QtConcurrent>

#include <time.h>

using ApiTest::Transport;

namespace {

qint64 threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The box's members and rights tables as the console reads them.
int boxMembers(const LockboxSim &sim) {
    return sim.value(0, "SELECT COUNT(*) FROM MEMBERS").toInt();
}

} // namespace

class TestApiOperations : public QObject {
    Q_OBJECT

private:
    LockboxSim m_sim;
    std::unique_ptr<LwTcpApi> m_api;
    QList<LockMember> m_table; // the complete table read at the start

    LwLoginData login() const { return ApiTest::adminLogin(m_sim, Transport::Https); }

    // Brings the client back online after a test that restarted its chain.
    bool online() {
        if (m_api->status()->ready())
            return true;
        m_api->startConnect(login());
        return ApiTest::waitForChain(*m_api) && m_api->status()->ready();
    }

private slots:
    void initTestCase() {
        LwTest::isolateSettings();
        QVERIFY(ApiTest::startBox(m_sim, Transport::Https,
                                  {"--members", "60", "--page-size", "10", "--seed", "3"}));
        ApiTest::pinCertificate(m_sim);
        m_api = std::make_unique<LwTcpApi>();
        m_api->startConnect(login());
        QVERIFY(ApiTest::waitForChain(*m_api));
        QVERIFY(m_api->status()->ready());
        bool complete = false;
        m_table = m_api->readMembers(&complete);
        QVERIFY(complete);
        QCOMPARE(m_table.size(), boxMembers(m_sim));
    }

    void init() {
        Wait::resetQuitting();
        Utils::setTimeScale(0.2);
        QVERIFY(m_sim.clearFault());
        QVERIFY(online());
    }

    // A member read whose query is replaced by a new connection chain ("Anmelden als...",
    // "Zertifikat vertrauen...") keeps the complete table: an empty one would offer lock user
    // numbers that are taken.
    void replacedQueryKeepsTheTable() {
        const int nextFree = m_api->nextFreeLockUser();
        QVERIFY(m_sim.setFault("slow", "1500", 8));
        QTimer::singleShot(300, m_api.get(), [this] { m_api->startConnect(login()); });
        bool complete = true;
        const QList<LockMember> read = m_api->readMembers(&complete);
        QVERIFY(!complete);
        QCOMPARE(read.size(), m_table.size());
        QCOMPARE(m_api->memberList().size(), m_table.size());
        QCOMPARE(m_api->nextFreeLockUser(), nextFree);
    }

    void replacedOperationsFail_data() {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("operation"); // 0 query, 1 change, 2 controller, 3 release
        QTest::newRow("query") << 8 << 0;
        QTest::newRow("change") << 8 << 1;
        QTest::newRow("controller command") << 14 << 2;
        QTest::newRow("remote release") << 4 << 3;
    }
    // The new chain ends before the replaced request's wait would: that wait must not pick up
    // the chain's end as its own answer.
    void replacedOperationsFail() {
        QFETCH(int, cmd);
        QFETCH(int, operation);
        QVERIFY(m_sim.setFault("slow", "1500", cmd));
        QTimer::singleShot(200, m_api.get(), [this] { m_api->startConnect(login()); });
        const LockMember someone = m_table.value(0);
        int code = 0;
        switch (operation) {
        case 0:
            code = m_api->querySql(LwSqlStatements::selectMembers(), 20).dbResult;
            break;
        case 1:
            code = m_api->dbChange("UPDATE MEMBERS SET TITLE = 'x' WHERE ID = -1", 20, 0);
            break;
        case 2:
            code = m_api->execDvSerial(false, 2, 0);
            break;
        case 3:
            code = m_api->shortAdmission(someone);
            break;
        }
        QVERIFY2(code != 0, qPrintable(QString::number(code)));
    }

    void workerChanges_data() {
        QTest::addColumn<int>("slowMs");   // the box's delay of a change, 0 none
        QTest::addColumn<double>("scale"); // time base: the change's 20 s limit scaled
        QTest::addColumn<bool>("replace"); // a new chain starts 200 ms in
        QTest::addColumn<int>("expected"); // the change's code; -1 any failure
        QTest::newRow("answered") << 0 << 0.2 << false << 0;
        QTest::newRow("answered late, within the limit") << 300 << 0.2 << false << 0;
        QTest::newRow("given up at the limit") << 1500 << 0.02 << false << int(LW_RC_NO_ANSWER);
        QTest::newRow("replaced by a new chain") << 1500 << 0.2 << true << -1;
    }
    // A change from a pool thread: the request handed to the client's thread and its answer are
    // one wait. It gets its own answer, or fails at its limit or when a new chain replaces it;
    // nothing is left in flight for nobody, and the next change from a pool thread is answered.
    void workerChanges() {
        QFETCH(int, slowMs);
        QFETCH(double, scale);
        QFETCH(bool, replace);
        QFETCH(int, expected);
        static int round = 0;
        // The next change goes to another member: one given up may still be carried out late.
        const int id = m_table.value(0).id;
        const int nextId = m_table.value(1).id;
        const auto change = [this](int member, const QString &text) {
            QFuture<int> job = QtConcurrent::run([this, member, text] {
                return m_api->dbChange(
                    QStringLiteral("UPDATE MEMBERS SET TITLE = '%1' WHERE ID = %2")
                        .arg(text)
                        .arg(member),
                    20, 0);
            });
            // The client lives on this thread: its event loop turns while the pool thread waits.
            if (!QTest::qWaitFor([&] { return job.isFinished(); }, 60000))
                return int(LW_STATE_TIMEOUT);
            return job.result();
        };
        if (slowMs > 0)
            QVERIFY(m_sim.setFault("slow", QString::number(slowMs), 8));
        Utils::setTimeScale(scale);
        if (replace)
            QTimer::singleShot(200, m_api.get(), [this] { m_api->startConnect(login()); });
        const QString title = QStringLiteral("w%1").arg(++round);
        const int code = change(id, title);
        if (expected < 0)
            QVERIFY2(code != 0, qPrintable(QString::number(code)));
        else
            QCOMPARE(code, expected);
        if (code == 0) {
            QCOMPARE(
                m_sim.value(0, QStringLiteral("SELECT TITLE FROM MEMBERS WHERE ID = %1").arg(id))
                    .toString(),
                title);
        }

        QVERIFY(m_sim.clearFault());
        Utils::setTimeScale(0.2);
        QVERIFY(online());
        QVERIFY(QTest::qWaitFor([this] { return m_api->isIdle(); }, 5000));
        const QString next = QStringLiteral("w%1").arg(++round);
        QCOMPARE(change(nextId, next), 0);
        QCOMPARE(
            m_sim.value(0, QStringLiteral("SELECT TITLE FROM MEMBERS WHERE ID = %1").arg(nextId))
                .toString(),
            next);
    }

    // A box whose certificate is refused: the session check does not report a live session.
    void refusedCertificateIsNoSession() {
        LockboxSim other;
        QVERIFY(ApiTest::startBox(other, Transport::Https, {}, "2"));
        LwTcpApi api;
        api.startConnect(ApiTest::adminLogin(other, Transport::Https));
        QVERIFY(ApiTest::waitForChain(api));
        QCOMPARE(api.status()->state(), int(LW_STATE_CERT_UNTRUSTED));
        QCOMPARE(api.checkSession(5), LwTcpApi::Session::Lost);
        QCOMPARE(api.querySql(LwSqlStatements::selectMembers(), 5).dbResult != 0, true);
    }

    // A page whose row fragment cannot be read loses rows: the read is incomplete and the last
    // complete table stays.
    void unreadablePageKeepsTheTable() {
        QVERIFY(m_sim.setFault("bad-rows", QString(), 8));
        bool complete = true;
        const QList<LockMember> read = m_api->readMembers(&complete);
        QVERIFY(!complete);
        QCOMPARE(read.size(), m_table.size());
        const LwDbResult query = m_api->querySql(LwSqlStatements::selectMembers(), 20);
        QVERIFY(query.dbResult != 0);
        QVERIFY(query.rows.isEmpty());
    }

    // Only a valid rc 0 confirms a release, a controller command or a change.
    void replyWithoutRcIsNoConfirmation_data() {
        QTest::addColumn<int>("cmd");
        QTest::addColumn<int>("operation");
        QTest::newRow("remote release") << 4 << 3;
        QTest::newRow("controller command") << 14 << 2;
        QTest::newRow("change") << 8 << 1;
    }
    void replyWithoutRcIsNoConfirmation() {
        QFETCH(int, cmd);
        QFETCH(int, operation);
        QVERIFY(m_sim.setFault("no-rc", QString(), cmd));
        LockMember releasable;
        for (const LockMember &m : std::as_const(m_table)) {
            if (m.active && m.lockUser > 0)
                releasable = m;
        }
        QVERIFY(releasable.lockUser > 0);
        int code = 0;
        if (operation == 1)
            code = m_api->dbChange("UPDATE MEMBERS SET TITLE = TITLE WHERE ID = -1", 20, 0);
        else if (operation == 2)
            code = m_api->execDvSerial(false, 2, 0);
        else
            code = m_api->shortAdmission(releasable);
        QCOMPARE(code, int(LW_RC_NO_ANSWER));
    }

    // A reply body past the limit is cut off and handled as unusable.
    void oversizedReplyIsRefused() {
        QVERIFY(m_sim.setFault("huge", QString::number(LwTcpApi::maxReplyBytes + 1024), 14));
        QCOMPARE(m_api->execDvSerial(false, 2, 0), int(LW_RC_NO_ANSWER));
        QVERIFY(m_sim.clearFault());
        QCOMPARE(m_api->execDvSerial(false, 2, 0), 0);
    }

    // A query given up by its caller stops paging: nobody waits for the rows any more.
    void abandonedQueryStopsPaging() {
        // The requests of one short query: the barrier at the end.
        const int before = m_sim.requestCount();
        QCOMPARE(m_api->querySql(LwSqlStatements::countActiveMembers(), 20).dbResult, 0);
        const int barrierRequests = m_sim.requestCount() - before;
        const int unansweredBefore = m_sim.unansweredCount();
        QVERIFY(unansweredBefore >= 0);

        QVERIFY(m_sim.setFault("slow", "150", 8));
        Utils::setTimeScale(0.05); // the 20 s limit becomes 1 s: a few pages of six
        const LwDbResult result = m_api->querySql(LwSqlStatements::selectMembers(), 20);
        QCOMPARE(result.dbResult, int(LW_STATE_TIMEOUT));
        QVERIFY(result.rows.isEmpty());
        QVERIFY(m_api->isIdle());
        // The query is tried twice. The page in flight of each try was given up with its
        // connection: the box saw the connection closed while it still held that page's
        // answer back. Only an answer brings the next page, so no page can follow.
        QVERIFY(QTest::qWaitFor([&] { return m_sim.unansweredCount() == unansweredBefore + 2; },
                                10000));
        const int after = m_sim.requestCount();
        QVERIFY(m_sim.clearFault());
        Utils::setTimeScale(1.0);
        QCOMPARE(m_api->querySql(LwSqlStatements::countActiveMembers(), 20).dbResult, 0);
        // Between the two, nothing but the short query's own requests.
        QCOMPARE(m_sim.requestCount() - after, barrierRequests);
    }

    // A GUI command waits for another thread's operation only up to its own limit, then says
    // the lock is busy instead of running late.
    void slotWaitHasADeadline() {
        QVERIFY(m_sim.setFault("slow", "600", 8));
        Utils::setTimeScale(1.0);
        QFuture<void> read = QtConcurrent::run([this] { m_api->readMembers(); });
        QVERIFY(QTest::qWaitFor([this] { return m_api->isBusy(); }, 5000));
        Utils::setTimeScale(0.02); // the 60 s limit of a controller command becomes 1.2 s
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(m_api->execDvSerial(false, 2, 0), int(LW_RC_BUSY));
        QVERIFY(!read.isFinished()); // it did not wait for the read to end
        QVERIFY(QTest::qWaitFor([&] { return read.isFinished(); }, 60000));
    }

    // A second command on the same lock, started from the event loop while a release waits,
    // is refused as busy; the release gets its own answer.
    void reenteredCommandIsBusy() {
        QVERIFY(m_sim.setFault("slow", "800", 4));
        LockMember releasable;
        for (const LockMember &m : std::as_const(m_table)) {
            if (m.active && m.lockUser > 0)
                releasable = m;
        }
        int inner = 0;
        QTimer::singleShot(200, m_api.get(), [&] { inner = m_api->execDvSerial(false, 2, 0); });
        const int before = m_sim.value(0, "SELECT COUNT(*) FROM RELEASES").toInt();
        const int released = m_api->shortAdmission(releasable);
        QCOMPARE(inner, int(LW_RC_BUSY));
        QCOMPARE(released, 0);
        QCOMPARE(m_sim.value(0, "SELECT COUNT(*) FROM RELEASES").toInt(), before + 1);
    }

    // Quitting ends an operation waiting on a silent box at once, without burning the CPU, and
    // a pool thread waiting for the slot ends as well.
    void quitEndsOperations() {
        QVERIFY(m_sim.setFault("slow", "40000", 4));
        Utils::setTimeScale(1.0);
        LockMember releasable;
        for (const LockMember &m : std::as_const(m_table)) {
            if (m.active && m.lockUser > 0)
                releasable = m;
        }
        int code = 0, queued = 0;
        qint64 wallMs = 0, cpuMs = 0;
        QFuture<void> waiting;
        QTimer::singleShot(0, qApp, [&] {
            QTimer::singleShot(300, [&] {
                waiting = QtConcurrent::run([&] { queued = m_api->execDvSerial(false, 2, 0); });
                QTimer::singleShot(200, [] { QCoreApplication::quit(); });
            });
            QElapsedTimer wall;
            wall.start();
            const qint64 cpuAt = threadCpuMs();
            code = m_api->shortAdmission(releasable);
            cpuMs = threadCpuMs() - cpuAt;
            wallMs = wall.elapsed();
            QCoreApplication::exit(0);
        });
        QCoreApplication::exec();
        waiting.waitForFinished();
        QCOMPARE(code, int(LW_RC_ABANDONED));
        QVERIFY(queued == int(LW_RC_ABANDONED) || queued == int(LW_RC_NO_ANSWER));
        QVERIFY2(wallMs < 2000, qPrintable(QString::number(wallMs)));
        QVERIFY2(cpuMs * 10 <= wallMs,
                 qPrintable(QStringLiteral("%1 ms CPU in %2 ms").arg(cpuMs).arg(wallMs)));
        QVERIFY(m_api->isIdle());
    }
};

QTEST_MAIN(TestApiOperations)
#include "tst_apioperations.moc"
