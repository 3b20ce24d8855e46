// The second person of a dual-control action against stand-in boxes: approved only when every
// affected box accepts the approver's own login and the approver is not the user the console
// acts as there; the same user number, a wrong password, one box of three refusing, or an
// offline box refuse the approval. The console's own sessions stay as they are.
#include "LockboxSim.h"
#include "TestSupport.h"
#include "api/LwLockStatus.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "ops/ApprovalCheck.h"
#include "ops/FleetReader.h"
#include "settings/Configurations.h"

#include <QTcpServer>
#include <QtConcurrent>
#include <QtTest>

namespace {

constexpr qint64 Approver = 4800;
const QString approverPassword = QStringLiteral("Zweite-2025");

QString closedHost() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

} // namespace

class TestApprovalCheck : public QObject {
    Q_OBJECT

private:
    LockboxSim m_sim;
    std::unique_ptr<FleetReader> m_fleet; // three boxes and a port where nothing listens

    QList<theLwConnection *> boxes(int count) const {
        return m_fleet->fleet().systems().mid(0, count);
    }
    QList<int> requests() {
        return {m_sim.requestCount(0), m_sim.requestCount(1), m_sim.requestCount(2)};
    }

private slots:
    void initTestCase() {
        LwTest::isolateSettings();
        LockboxSim::Options options;
        options.transport = LockboxSim::Https;
        options.boxes = 3;
        QVERIFY2(m_sim.start(options), qPrintable(m_sim.errorString()));
        QStringList hosts;
        for (int i = 0; i < 3; ++i) {
            Configurations::instance().setTrustedCertificate(
                QStringLiteral("127.0.0.1"), m_sim.tlsPort(i),
                LockboxSim::certificateSha256().toHex());
            hosts << QStringLiteral("127.0.0.1:%1").arg(m_sim.tlsPort(i));
            // A second administrator on the first two boxes only.
            if (i < 2) {
                QVERIFY(m_sim.addAdministrator(i, 4800, QStringLiteral("Zweite-2025")));
            }
        }
        hosts << closedHost();
        m_fleet = std::make_unique<FleetReader>(hosts, LockboxSim::AdminId,
                                                LockboxSim::adminPassword(), 4);
        QVERIFY(m_fleet->read(QDeadlineTimer(30000)));
        for (int i = 0; i < 3; ++i)
            QVERIFY(m_fleet->fleet().systems()[i]->connection->status()->ready());
    }
    void cleanupTestCase() { m_fleet.reset(); }

    void verdicts_data() {
        QTest::addColumn<int>("systems"); // the first N of the fleet's list
        QTest::addColumn<qint64>("approver");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<QList<int>>("verdicts");
        QTest::addColumn<bool>("sent"); // whether the approver's logins reached the boxes
        QTest::newRow("approved on both")
            << 2 << Approver << approverPassword << true
            << QList<int>{ApprovalCheck::Approved, ApprovalCheck::Approved} << true;
        QTest::newRow("the console's own user")
            << 2 << LockboxSim::AdminId << LockboxSim::adminPassword() << false
            << QList<int>{ApprovalCheck::SamePerson, ApprovalCheck::SamePerson} << false;
        QTest::newRow("wrong password")
            << 2 << Approver << QStringLiteral("falsch") << false
            << QList<int>{ApprovalCheck::Refused, ApprovalCheck::Refused} << true;
        QTest::newRow("one box of three refuses")
            << 3 << Approver << approverPassword << false
            << QList<int>{ApprovalCheck::Approved, ApprovalCheck::Approved, ApprovalCheck::Refused}
            << true;
        QTest::newRow("an offline box among them")
            << 4 << Approver << approverPassword << false
            << QList<int>{ApprovalCheck::Approved, ApprovalCheck::Approved, ApprovalCheck::Refused,
                          ApprovalCheck::Unreachable}
            << true;
    }
    void verdicts() {
        QFETCH(int, systems);
        QFETCH(qint64, approver);
        QFETCH(QString, password);
        QFETCH(bool, approved);
        QFETCH(QList<int>, verdicts);
        QFETCH(bool, sent);
        const QList<theLwConnection *> records = boxes(systems);
        QStringList sessions;
        for (int i = 0; i < 3; ++i)
            sessions << m_fleet->fleet().systems()[i]->connection->status()->session();
        const QList<int> before = requests();

        const ApprovalCheck::Result result = ApprovalCheck::check(records, approver, password);
        QCOMPARE(result.approved, approved);
        QCOMPARE(result.systems.size(), systems);
        for (int i = 0; i < systems; ++i)
            QCOMPARE(int(result.systems[i].verdict), verdicts[i]);
        QCOMPARE(result.message().isEmpty(), approved);
        QCOMPARE(requests() != before, sent);
        // The console's sessions are untouched.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(m_fleet->fleet().systems()[i]->connection->status()->session(), sessions[i]);
            QVERIFY(m_fleet->fleet().systems()[i]->connection->status()->ready());
        }
    }

    void fromAWorkerThread() {
        // An operation checks on its own thread, blocking, not on an event loop.
        ApprovalCheck::Result result;
        QFuture<void> done = QtConcurrent::run(
            [&] { result = ApprovalCheck::check(boxes(2), Approver, approverPassword); });
        QVERIFY(QTest::qWaitFor([&] { return done.isFinished(); }, 60000));
        QVERIFY2(result.approved, qPrintable(result.message()));
    }
};

QTEST_GUILESS_MAIN(TestApprovalCheck)
#include "tst_approvalcheck.moc"
