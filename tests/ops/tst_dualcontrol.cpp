// Dual control in the operations against stand-in boxes: with the setting off an operation
// asks nobody else and sends what it always sent; with it on, after the administrator's own
// confirmation, the second person must be proven at every system the action touches before
// anything is sent: approved → sent, and the trail names both; the console's own user, a wrong
// password or one box of two refusing → nothing sent; a quit while the second person is asked
// → nothing sent.
#include "LockboxSim.h"
#include "TestSupport.h"
#include "TrailEntries.h"
#include "audit/AuditEntry.h"
#include "audit/AuditLog.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "ops/FleetReader.h"
#include "ops/OperationQuestions.h"
#include "ops/OperationRunner.h"
#include "ops/PasswordChangeOperation.h"
#include "ops/ReleaseOperation.h"
#include "settings/Configurations.h"
#include "util/Wait.h"

#include <QFile>
#include <QtTest>

namespace {

constexpr qint64 Approver = 4800;
const QString approverPassword = QStringLiteral("Zweite-2025");

// Says yes to every question; gives `login` as the second person.
class Answers : public OperationQuestions {
public:
    bool ask(const OperationMessage &) override {
        ++asked;
        return true;
    }
    std::optional<ApproverLogin> askApprover(const OperationMessage &) override {
        ++approverAsked;
        if (quitWhenAsked)
            Wait::beginQuit();
        return login;
    }
    int asked = 0;
    int approverAsked = 0;
    bool quitWhenAsked = false;
    std::optional<ApproverLogin> login;
};

} // namespace

class TestDualControl : public QObject {
    Q_OBJECT

private:
    LockboxSim m_sim;
    std::unique_ptr<FleetReader> m_fleet;
    LockMember m_releasable; // on box 0, with the remote release right

    theLwConnection *box(int i) const { return m_fleet->fleet().systems()[i]; }
    int releases() { return m_sim.value(0, "SELECT COUNT(*) FROM RELEASES").toInt(); }
    QString adminPassword(int i) {
        return m_sim
            .value(i, QStringLiteral("SELECT PASSWORD FROM MEMBERS WHERE PERSNUMBER=%1")
                          .arg(LockboxSim::AdminId))
            .toString();
    }

    QList<OperationResult> run(LockOperation *operation) {
        QList<OperationResult> results;
        OperationRunner runner(m_fleet->fleet());
        connect(operation, &LockOperation::systemFinished, &runner,
                [&results](const OperationResult &r) { results.append(r); });
        runner.start(operation);
        // Not a Wait: one case quits the console, which ends every Wait at once.
        if (!QTest::qWaitFor([&runner] { return runner.running() == 0; }, 60000))
            qWarning("the operation did not end");
        return results;
    }

private slots:
    void initTestCase() {
        LwTest::isolateSettings();
        LockboxSim::Options options;
        options.transport = LockboxSim::Https;
        options.boxes = 2;
        QVERIFY2(m_sim.start(options), qPrintable(m_sim.errorString()));
        QStringList hosts;
        for (int i = 0; i < 2; ++i) {
            Configurations::instance().setTrustedCertificate(
                QStringLiteral("127.0.0.1"), m_sim.tlsPort(i),
                LockboxSim::certificateSha256().toHex());
            hosts << QStringLiteral("127.0.0.1:%1").arg(m_sim.tlsPort(i));
        }
        // The second administrator exists on box 0 only.
        QVERIFY(m_sim.addAdministrator(0, 4800, QStringLiteral("Zweite-2025")));
        m_fleet = std::make_unique<FleetReader>(hosts, LockboxSim::AdminId,
                                                LockboxSim::adminPassword(), 2);
        QVERIFY(m_fleet->read(QDeadlineTimer(30000)));
        for (const LockMember &m : box(0)->connection->members()) {
            if (m.active && m.lockUser > 0 && box(0)->connection->memberInLockList(m.id, 10, 0))
                m_releasable = m;
        }
        QVERIFY(m_releasable.id != 0);
    }
    void cleanupTestCase() { m_fleet.reset(); }
    void cleanup() {
        Wait::resetQuitting();
        Configurations::instance().setDualControl(Configurations::DualRelease, false);
        Configurations::instance().setDualControl(Configurations::DualPassword, false);
    }

    void offSendsAsAlways() {
        Answers answers;
        const int before = releases();
        const QList<OperationResult> results =
            run(new ReleaseOperation(box(0), m_releasable, &answers));
        QCOMPARE(results.size(), 1);
        QCOMPARE(answers.approverAsked, 0);
        QCOMPARE(releases(), before + 1);
        QVERIFY(LwTest::trailEntries().last().approver == 0);
    }

    void releaseUnderDualControl_data() {
        QTest::addColumn<qint64>("approver");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("reason"); // in the result's notice when not sent
        QTest::newRow("approved") << Approver << approverPassword << true << "";
        QTest::newRow("the console's own user")
            << LockboxSim::AdminId << LockboxSim::adminPassword() << false << "gleiche Person";
        QTest::newRow("wrong password")
            << Approver << QStringLiteral("falsch") << false << "Freigabe abgelehnt";
    }
    void releaseUnderDualControl() {
        QFETCH(qint64, approver);
        QFETCH(QString, password);
        QFETCH(bool, sent);
        QFETCH(QString, reason);
        Configurations::instance().setDualControl(Configurations::DualRelease, true);
        Answers answers;
        answers.login = ApproverLogin{approver, password};
        const int before = releases();
        const QList<OperationResult> results =
            run(new ReleaseOperation(box(0), m_releasable, &answers));
        QCOMPARE(answers.asked, 1); // the administrator's own confirmation came first
        QCOMPARE(answers.approverAsked, 1);
        QCOMPARE(results.size(), 1);
        QCOMPARE(releases(), before + (sent ? 1 : 0));
        const QList<AuditEntry> entries = LwTest::trailEntries();
        if (sent) {
            QVERIFY(results[0].succeeded());
            // The approval, then the release naming both.
            QCOMPARE(entries[entries.size() - 2].action, QStringLiteral("approval"));
            QCOMPARE(entries.last().action, QStringLiteral("remote-release"));
            QCOMPARE(entries.last().approver, Approver);
            QCOMPARE(entries.last().consoleUser, AuditLog::instance().consoleUser());
        } else {
            QCOMPARE(results[0].outcome, OperationResult::Declined);
            QVERIFY2(results[0].notice.text.contains(reason), qPrintable(results[0].notice.text));
            QCOMPARE(entries.last().action, QStringLiteral("approval"));
            QCOMPARE(entries.last().outcome, QStringLiteral("rejected"));
        }
    }

    void oneBoxOfTwoRefusesNothingSent() {
        // The password change touches both boxes; the second person exists on box 0 only.
        Configurations::instance().setDualControl(Configurations::DualPassword, true);
        Answers answers;
        answers.login = ApproverLogin{Approver, approverPassword};
        const QList<OperationResult> results = run(new PasswordChangeOperation(
            {box(0), box(1)}, LockboxSim::AdminId, QStringLiteral("Neu-2026!"), &answers));
        QCOMPARE(results.size(), 2);
        for (const OperationResult &r : results)
            QCOMPARE(r.outcome, OperationResult::Declined);
        QCOMPARE(adminPassword(0), LockboxSim::adminPassword());
        QCOMPARE(adminPassword(1), LockboxSim::adminPassword());
    }

    void quitWhileAskedSendsNothing() {
        Configurations::instance().setDualControl(Configurations::DualRelease, true);
        Answers answers;
        answers.login = ApproverLogin{Approver, approverPassword};
        answers.quitWhenAsked = true;
        const int before = releases();
        const QList<OperationResult> results =
            run(new ReleaseOperation(box(0), m_releasable, &answers));
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].outcome, OperationResult::Cancelled);
        QCOMPARE(releases(), before);
    }
};

QTEST_GUILESS_MAIN(TestDualControl)
#include "tst_dualcontrol.moc"
