// The fleet without a window: the poll scheduler against stand-in boxes on loopback. At most
// six workers at once and never two for one system; a waiting system starts as soon as a worker
// ends, not on the next tick; a system removed while it is read is never shown; an online
// system nobody asked for a while is asked whether it is still there, and its rows stand; a
// system in use by a command is not asked.
#include "LockboxSim.h"
#include "TestSupport.h"
#include "api/LwTcpApi.h"
#include "locks/FleetHealth.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "settings/Configurations.h"
#include "util/Utils.h"
#include "util/Wait.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

constexpr int Boxes = 10;
constexpr int OnlineMs = 60000;

} // namespace

class TestLockFleet : public QObject {
    Q_OBJECT

private:
    LockboxSim m_sim;
    std::unique_ptr<LockFleet> m_fleet;
    QTimer m_tick;
    QHash<const theLwConnection *, int> m_reads;
    int m_checks = 0;

    // A fleet of the first `count` boxes, every one online and read once.
    bool openFleet(int count) {
        m_fleet = std::make_unique<LockFleet>();
        m_fleet->login().userNumber = LockboxSim::AdminId;
        m_fleet->login().password = LockboxSim::adminPassword();
        m_reads.clear();
        m_checks = 0;
        connect(m_fleet.get(), &LockFleet::systemRead, this,
                [this](theLwConnection *record, const LockRowSnapshot &) { ++m_reads[record]; });
        connect(m_fleet.get(), &LockFleet::systemChecked, this, [this] { ++m_checks; });
        for (int i = 0; i < count; ++i)
            m_fleet->add(QStringLiteral("127.0.0.1:%1").arg(m_sim.tlsPort(i)));
        m_tick.start();
        return QTest::qWaitFor(
            [&] {
                for (const theLwConnection *record : m_fleet->systems()) {
                    if (!record->connection->status()->ready() || m_reads.value(record) == 0 ||
                        record->connection->status()->updating.load())
                        return false;
                }
                return m_fleet->runningWorkers().load() == 0;
            },
            OnlineMs);
    }

    // Every system's members to be read again, as after a command.
    void changeAll() {
        for (theLwConnection *record : m_fleet->systems()) {
            record->connection->invalidateMembers();
            record->connection->status()->changed = true;
        }
    }

    int totalReads() const {
        int total = 0;
        for (const int n : m_reads)
            total += n;
        return total;
    }

private slots:
    void initTestCase() {
        LwTest::isolateSettings();
        LockboxSim::Options options;
        options.transport = LockboxSim::Https;
        options.boxes = Boxes;
        options.arguments = {QStringLiteral("--members"), QStringLiteral("30")};
        QVERIFY2(m_sim.start(options), qPrintable(m_sim.errorString()));
        for (int i = 0; i < Boxes; ++i)
            Configurations::instance().setTrustedCertificate(
                QStringLiteral("127.0.0.1"), m_sim.tlsPort(i),
                LockboxSim::certificateSha256().toHex());
        m_tick.setInterval(100);
        connect(&m_tick, &QTimer::timeout, this, [this] {
            if (m_fleet)
                m_fleet->poll();
        });
    }

    void init() {
        Wait::resetQuitting();
        Utils::setTimeScale(1.0);
        QVERIFY(m_sim.clearFault());
    }

    void cleanup() {
        m_tick.stop();
        m_fleet.reset();
    }

    // Ten changed systems, one tick: six start, and the other four follow as workers end.
    void waitingSystemsStartWhenAWorkerEnds() {
        QVERIFY(openFleet(Boxes));
        m_tick.stop();
        QVERIFY(m_sim.setFault("slow", "200", 8));
        const int before = totalReads();
        changeAll();
        m_fleet->poll();
        QCOMPARE(m_fleet->runningWorkers().load(), LockFleet::maxWorkers);
        int reading = 0;
        for (const theLwConnection *record : m_fleet->systems())
            reading += record->connection->status()->updating.load() ? 1 : 0;
        QCOMPARE(reading, LockFleet::maxWorkers);
        // No further tick: the rest start as workers end.
        QTRY_COMPARE_WITH_TIMEOUT(totalReads(), before + Boxes, OnlineMs);
        QTRY_COMPARE(m_fleet->runningWorkers().load(), 0);
        for (const theLwConnection *record : m_fleet->systems())
            QCOMPARE(m_reads.value(record), 2);
        const PollWorkerTracker::Stats stats = m_fleet->workerStats();
        QCOMPARE(stats.peak, LockFleet::maxWorkers);
        QCOMPARE(stats.overlaps, 0);
        // Nothing changed: a tick starts nothing.
        m_fleet->poll();
        QCOMPARE(m_fleet->runningWorkers().load(), 0);
    }

    // A system taken out of the list while its worker reads it: the read is dropped, the
    // worker count comes back, and the record stays usable for a command that still holds it.
    void removedWhileReadIsNotShown() {
        QVERIFY(openFleet(2));
        m_tick.stop();
        QVERIFY(m_sim.setFault("slow", "300", 8, 0));
        theLwConnection *gone = m_fleet->systems().first();
        theLwConnection *kept = m_fleet->systems().last();
        int removedSignals = 0;
        connect(m_fleet.get(), &LockFleet::systemRemoved, this,
                [&](theLwConnection *record) { removedSignals += record == gone ? 1 : 0; });
        changeAll();
        m_fleet->poll();
        QCOMPARE(m_fleet->runningWorkers().load(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(m_reads.value(kept), 2, OnlineMs);
        QVERIFY(gone->connection->status()->updating.load());
        m_fleet->remove(gone);
        QCOMPARE(removedSignals, 1);
        QVERIFY(!m_fleet->contains(gone));
        QCOMPARE(m_fleet->find(gone->connection), nullptr);
        QCOMPARE(m_fleet->systems(), QList<theLwConnection *>{kept});
        QTRY_COMPARE_WITH_TIMEOUT(m_fleet->runningWorkers().load(), 0, OnlineMs);
        QCOMPARE(m_reads.value(gone), 1);
        QVERIFY(!gone->connection->status()->updating.load());
        // A change of the removed system is never read.
        gone->connection->status()->changed = true;
        m_fleet->poll();
        QCOMPARE(m_fleet->runningWorkers().load(), 0);
        QCOMPARE(m_fleet->health().counts().total, 1);
    }

    // A read on the calling thread counts as a worker: the count comes back to where it was,
    // and the rows are shown.
    void readOnTheCallingThreadIsCounted() {
        QVERIFY(openFleet(1));
        m_tick.stop();
        theLwConnection *record = m_fleet->systems().first();
        const int reads = m_reads.value(record);
        record->connection->invalidateMembers();
        m_fleet->updateLockwarden(record);
        QCOMPARE(m_fleet->runningWorkers().load(), 1);
        QTRY_COMPARE(m_reads.value(record), reads + 1);
        QCOMPARE(m_fleet->runningWorkers().load(), 0);
        QVERIFY(!record->connection->status()->updating.load());
    }

    // Systems taken out of the list, online, offline and refused, ask their boxes nothing any
    // more (no check, no reconnect, no login), however long the fleet runs on; their records are
    // freed once no worker uses them.
    void removedSystemsFallSilentAndAreFreed() {
        Utils::setTimeScale(0.01); // the watchdog and the liveness check come every 0.6 s
        QVERIFY(m_sim.setFault("drop", QString(), -1, 1));
        QVERIFY(m_sim.setFault("login-rc", "1", 11, 2));
        m_fleet = std::make_unique<LockFleet>();
        m_fleet->login().userNumber = LockboxSim::AdminId;
        m_fleet->login().password = LockboxSim::adminPassword();
        QList<theLwConnection *> records;
        for (int box = 0; box < 4; ++box)
            records << m_fleet->add(QStringLiteral("127.0.0.1:%1").arg(m_sim.tlsPort(box)));
        m_tick.start();
        const auto state = [&](int box) { return records[box]->connection->status()->values(); };
        QTRY_VERIFY_WITH_TIMEOUT(state(0).ready && state(3).ready, OnlineMs);
        QTRY_VERIFY_WITH_TIMEOUT(state(1).state == LW_STATE_ERROR, OnlineMs);
        QTRY_VERIFY_WITH_TIMEOUT(state(2).state == LW_STATE_WRONG_LOGIN, OnlineMs);

        QList<QPointer<LockwardenConnection>> removed;
        QList<int> before;
        for (int box = 0; box < 3; ++box) {
            removed << records[box]->connection;
            m_fleet->remove(records[box]);
            before << m_sim.requestCount(box);
        }
        // Barrier: the system left in the list is checked three more times, and in that time
        // the watchdog of the offline one would have reconnected several times.
        const int kept = m_sim.requestCount(3);
        QTRY_VERIFY_WITH_TIMEOUT(m_sim.requestCount(3) >= kept + 3, OnlineMs);
        for (int box = 0; box < 3; ++box)
            QCOMPARE(m_sim.requestCount(box), before[box]);
        QTRY_COMPARE_WITH_TIMEOUT(m_fleet->retiredCount(), 0, OnlineMs);
        for (const QPointer<LockwardenConnection> &connection : removed)
            QTRY_VERIFY(connection.isNull());
        QCOMPARE(m_fleet->systems(), QList<theLwConnection *>{records[3]});
    }

    // Quiet online systems are asked whether they are still there (protocol time 60 s, scaled
    // down); the answer leaves their rows alone.
    void quietSystemsAreChecked() {
        Utils::setTimeScale(0.01);
        QVERIFY(openFleet(2));
        const int reads = totalReads();
        const int before = m_sim.requestCount(0);
        QTRY_VERIFY_WITH_TIMEOUT(m_checks >= 4, OnlineMs);
        QCOMPARE(totalReads(), reads);
        QVERIFY(m_sim.requestCount(0) > before);
        QCOMPARE(m_fleet->health().counts().online, 2);
        QCOMPARE(m_fleet->workerStats().overlaps, 0);
    }

    // A long list comes in batches, one per turn of the event loop: the stored list is whole
    // from the start, a system added by hand meanwhile keeps its place, and removing every
    // system drops the rest of the list.
    void longListIsAddedInBatches() {
        m_fleet = std::make_unique<LockFleet>();
        QStringList specs;
        for (int port = 1; port <= 250; ++port) // nobody listens there: refused at once
            specs << QStringLiteral("127.0.0.1:%1").arg(port);
        const auto shown = [this] {
            QStringList hosts;
            for (const theLwConnection *record : m_fleet->systems())
                hosts << QStringLiteral("127.0.0.1:%1")
                             .arg(record->connection->status()->login().port);
            return hosts;
        };
        QSignalSpy done(m_fleet.get(), &LockFleet::listAdded);
        m_fleet->addList(specs);
        QCOMPARE(shown(), specs.mid(0, LockFleet::listBatch));
        QCOMPARE(m_fleet->waitingToBeAdded(), 250 - LockFleet::listBatch);
        m_fleet->storeHostList();
        QCOMPARE(Configurations::instance().hostList(), specs);

        m_fleet->add(QStringLiteral("127.0.0.1:4000"));
        QVERIFY(done.wait(5000));
        QStringList expected = specs.mid(0, LockFleet::listBatch);
        expected << QStringLiteral("127.0.0.1:4000") << specs.mid(LockFleet::listBatch);
        QCOMPARE(shown(), expected);
        QCOMPARE(m_fleet->waitingToBeAdded(), 0);

        m_fleet->addList(specs);
        m_fleet->removeAll();
        int added = 0;
        connect(m_fleet.get(), &LockFleet::systemAdded, this, [&added] { ++added; });
        // Barrier: a turn of the event loop started after removeAll(), in which a batch still
        // due would have come.
        bool turned = false;
        QTimer::singleShot(0, this, [&turned] { turned = true; });
        QTRY_VERIFY(turned);
        QCOMPARE(added, 0);
        QVERIFY(m_fleet->systems().isEmpty());
        QCOMPARE(m_fleet->waitingToBeAdded(), 0);
    }

    void commandAnswerIsKept_data() {
        QTest::addColumn<int>("cmd");
        QTest::newRow("password change") << 13;
        QTest::newRow("controller command") << 14;
    }
    // A command that sends its request and returns (the operation slot free, the answer still
    // to come): checks that fall due meanwhile leave the request alone, and the box's answer
    // reaches the console.
    void commandAnswerIsKept() {
        QFETCH(int, cmd);
        Utils::setTimeScale(0.01); // a check every 0.6 s, the answer after 1.5 s
        QVERIFY(openFleet(1));
        LwTcpApi *api = m_fleet->systems().first()->connection->api();
        QHash<quint64, int> ended; // request -> the box's rc, or LW_RC_NO_ANSWER
        // Listens for this test only: later requests of the client must not reach `ended`.
        QObject listening;
        connect(api, &LwTcpApi::requestEnded, &listening, [&](quint64 id, bool answered, int rc) {
            ended.insert(id, answered ? rc : int(LW_RC_NO_ANSWER));
        });
        QVERIFY(m_sim.setFault("slow", "1500", cmd, 0));
        if (cmd == 13) {
            quint64 request = 0;
            QCOMPARE(api->changePassword(LockboxSim::NoRightId, "Neues-Passwort-1", &request), 0);
            QTRY_VERIFY_WITH_TIMEOUT(ended.contains(request), OnlineMs);
            QCOMPARE(ended.value(request), 0);
        } else {
            api->execDvSerial(true, 2, 0);
            QCOMPARE(api->waitForReply(600), 0);
            QCOMPARE(api->lastRc(), 0);
        }
    }

    // A command's request that the box never answers is given up at the longest wait for such
    // an answer (300 s); the system is asked again whether it is still there.
    void unansweredCommandIsGivenUp() {
        Utils::setTimeScale(0.01);
        QVERIFY(openFleet(1));
        LwTcpApi *api = m_fleet->systems().first()->connection->api();
        QVERIFY(m_sim.setFault("no-reply", QString(), 14, 0));
        api->execDvSerial(true, 2, 0);
        QCOMPARE(api->waitForReply(600), 0);
        QCOMPARE(api->lastRc(), int(LW_RC_NO_ANSWER));
        const int checks = m_checks;
        QTRY_VERIFY_WITH_TIMEOUT(m_checks > checks, OnlineMs);
    }

    // A command that holds the operation slot longer than a check waits for it (20 s) is no
    // lost session: the check is left for later, and the system keeps its session.
    void busyClientKeepsItsSession() {
        Utils::setTimeScale(0.01);
        QVERIFY(openFleet(1));
        LwTcpApi *api = m_fleet->systems().first()->connection->api();
        const QString session = api->status()->session();
        {
            // 100 protocol seconds, as a command waiting on a slow box; the fleet ticks on.
            LwTcpApi::Operation command(api, 20);
            QVERIFY(command);
            QTest::qWait(Utils::scaledMs(100000));
        }
        // A check answered after the command: anything a check set off has happened by then.
        const int checks = m_checks;
        QTRY_VERIFY_WITH_TIMEOUT(m_checks > checks, OnlineMs);
        QCOMPARE(api->status()->session(), session);
        QVERIFY(api->status()->ready());
    }

    // A box that stops answering is noticed by the check: the system is read again and shows
    // as offline.
    void droppedSystemIsNoticed() {
        Utils::setTimeScale(0.01);
        QVERIFY(openFleet(2));
        QVERIFY(m_sim.setFault("no-reply", QString(), -1, 1));
        QTRY_COMPARE_WITH_TIMEOUT(m_fleet->health().counts().offline, 1, OnlineMs);
        QCOMPARE(m_fleet->health().counts().online, 1);
        QVERIFY(m_reads.value(m_fleet->systems().last()) >= 2);
    }
};

QTEST_GUILESS_MAIN(TestLockFleet)
#include "tst_lockfleet.moc"
