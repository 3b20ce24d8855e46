// The network managers shared by the clients of one thread: many lock systems run over one
// manager (one HTTP thread, not one per system), a pin change moves only the box concerned, and
// a client may go away while its reply is still in flight.
#include "ApiTestSupport.h"

#include "api/LwNetworkPool.h"
#include "util/Utils.h"

#include <QFile>

#include <memory>
#include <vector>

using ApiTest::Transport;

namespace {

int processThreads() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:")) {
            return line.mid(8).trimmed().toInt();
        }
    }
    return -1;
}

} // namespace

class TestNetworkPool : public QObject {
    Q_OBJECT

private:
    static constexpr int Boxes = 4;
    LockboxSim m_sim;

    LwLoginData login(int box) const {
        LwLoginData l = ApiTest::adminLogin(m_sim, Transport::Https);
        l.port = m_sim.tlsPort(box);
        return l;
    }
    void pin(int box, const QByteArray &sha256Hex) {
        Configurations::instance().setTrustedCertificate("127.0.0.1", m_sim.tlsPort(box),
                                                         sha256Hex);
    }
    static bool online(LwTcpApi &api, const LwLoginData &l) {
        api.startConnect(l);
        return ApiTest::waitForChain(api) && api.status()->ready();
    }

private slots:
    void initTestCase() {
        LwTest::isolateSettings();
        Utils::setTimeScale(0.05);
        LockboxSim::Options options;
        options.transport = LockboxSim::Https;
        options.boxes = Boxes;
        QVERIFY2(m_sim.start(options), qPrintable(m_sim.errorString()));
        for (int box = 0; box < Boxes; ++box) {
            pin(box, LockboxSim::certificateSha256().toHex());
        }
    }

    void init() { QVERIFY(m_sim.clearFault()); }
    void cleanup() {
        LwNetworkPool::forCurrentThread()->setManagerLifetimeMs(
            LwNetworkPool::DefaultManagerLifetimeMs);
    }

    // A per-client manager would start one more HTTP thread for every further system.
    void clientsShareOneHttpThread() {
        std::vector<std::unique_ptr<LwTcpApi>> clients;
        clients.push_back(std::make_unique<LwTcpApi>());
        QVERIFY(online(*clients.back(), login(0)));
        const int threads = processThreads();
        QVERIFY(threads > 0);
        for (int box = 1; box < Boxes; ++box) {
            clients.push_back(std::make_unique<LwTcpApi>());
            QVERIFY(online(*clients.back(), login(box)));
        }
        QCOMPARE(processThreads(), threads);
        for (auto &client : clients) {
            QVERIFY(client->getLockTime() > 0);
        }
        QCOMPARE(processThreads(), threads);
    }

    // One box's pin changes while every box has a kept connection: that box is refused, the
    // others go on; once confirmed again, the box is back.
    void pinChangeConcernsOnlyItsBox() {
        LwTcpApi a;
        LwTcpApi b;
        QVERIFY(online(a, login(0)));
        QVERIFY(online(b, login(1)));
        pin(0, LockboxSim::certificateSha256("2").toHex());
        QCOMPARE(a.getLockTime(), 0);
        QCOMPARE(a.status()->state(), int(LW_STATE_CERT_UNTRUSTED));
        QVERIFY(b.getLockTime() > 0);
        QVERIFY(b.status()->ready());
        pin(0, LockboxSim::certificateSha256().toHex());
        QVERIFY(online(a, login(0)));
        QVERIFY(b.getLockTime() > 0);
        QVERIFY(LwNetworkPool::forCurrentThread()->managerCount() <= 2);
    }

    // A manager keeps the TLS sessions of its connections for as long as it lives: managers are
    // retired after their lifetime and deleted once their last reply is gone, so a long run holds
    // a bounded number of them; a reply in flight on a retired manager still completes.
    void retiredManagersGoOnceDrained() {
        LwNetworkPool *pool = LwNetworkPool::forCurrentThread();
        LwTcpApi a;
        LwTcpApi b;
        QVERIFY(online(a, login(0)));
        QVERIFY(online(b, login(1)));
        const int created = pool->managersCreated();
        pool->setManagerLifetimeMs(0); // every request starts on a fresh manager
        for (int i = 0; i < 20; ++i) {
            QVERIFY(a.getLockTime() > 0);
            QVERIFY(b.getLockTime() > 0);
        }
        QVERIFY(pool->managersCreated() >= created + 40);
        // Each client keeps at most its last reply: one retired manager each, and the current.
        QVERIFY2(pool->managerCount() <= 3, qPrintable(QString::number(pool->managerCount())));

        QVERIFY(m_sim.setFault(QStringLiteral("slow"), QStringLiteral("300"), -1, 0));
        a.startConnect(login(0));
        QVERIFY(b.getLockTime() > 0); // retires the manager that carries a's request
        QVERIFY(m_sim.clearFault());
        QVERIFY(ApiTest::waitForChain(a));
        QVERIFY(a.status()->ready());
        QVERIFY(pool->managerCount() <= 3);
    }

    // The reply in flight belongs to the client: destroying the client drops it, the shared
    // manager and the other clients carry on, and the late answer reaches no one.
    void clientDestroyedWhileReplyInFlight_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("argument");
        QTest::newRow("slow reply") << "slow"
                                    << "150";
        QTest::newRow("no reply") << "no-reply"
                                  << "";
    }
    void clientDestroyedWhileReplyInFlight() {
        QFETCH(QString, fault);
        QFETCH(QString, argument);
        LwTcpApi survivor;
        QVERIFY(online(survivor, login(1)));
        QVERIFY(m_sim.setFault(fault, argument, -1, 0));
        auto doomed = std::make_unique<LwTcpApi>();
        doomed->startConnect(login(0));
        QTRY_VERIFY(!doomed->lastUrl().isEmpty()); // the request is on its way
        QVERIFY(doomed->pendingRequest() != 0);
        doomed.reset();
        if (fault == "slow") {
            // Barrier: the box answers in the order the requests came, each after the same
            // delay; a chain started now under the same fault ends after the late answer.
            LwTcpApi witness;
            QVERIFY(online(witness, login(0)));
        }
        QVERIFY(survivor.getLockTime() > 0);
        QVERIFY(m_sim.clearFault());
        LwTcpApi next;
        QVERIFY(online(next, login(0)));
    }
};

QTEST_GUILESS_MAIN(TestNetworkPool)
#include "tst_networkpool.moc"
