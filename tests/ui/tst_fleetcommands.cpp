// Commands on the fleet with no main window: they take the fleet and what is selected, so
// their decisions can be checked on their own against stand-in boxes. Which systems the
// password change reaches, what it keeps, and that a command finds its lock system again after
// its question (a system removed meanwhile is left alone).
#include "AdminTestSupport.h"

#include "TestSupport.h"

#include "api/LwTcpApi.h"
#include "locks/LockFleet.h"
#include "ops/OperationRunner.h"
#include "ui/LockRows.h"
#include "ui/LoginCommands.h"
#include "ui/MemberDistribution.h"
#include "ui/chPasswdForm.h"
#include "ui/loginForm.h"
#include "util/Wait.h"

#include <QLineEdit>

using namespace AdminTest;

namespace {

QString adminPassword(const LockboxSim &sim, int box) {
    return sim
        .value(box, QStringLiteral("SELECT PASSWORD FROM MEMBERS WHERE PERSNUMBER = %1")
                        .arg(LockboxSim::AdminId))
        .toString();
}

void fillAndAccept(QWidget *form, const QList<QPair<const char *, QString>> &fields) {
    for (const auto &[name, text] : fields)
        QTest::keyClicks(form->findChild<QLineEdit *>(QString::fromLatin1(name)), text);
    QTest::mouseClick(
        form->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok),
        Qt::LeftButton);
}

} // namespace

class TestFleetCommands : public QObject {
    Q_OBJECT

private:
    LockboxSim m_boxes;
    std::unique_ptr<LockFleet> m_fleet;
    std::unique_ptr<OperationRunner> m_runner;
    LockRows m_rows; // no window: no rows

    // A fleet of boxes 0..2 (box 2 refuses the login), every chain ended.
    bool openFleet() {
        m_fleet = std::make_unique<LockFleet>();
        m_runner = std::make_unique<OperationRunner>(*m_fleet);
        m_fleet->login().userNumber = LockboxSim::AdminId;
        m_fleet->login().password = LockboxSim::adminPassword();
        for (int box = 0; box < 3; ++box)
            m_fleet->add(pinnedHost(m_boxes, box));
        return QTest::qWaitFor(
            [&] {
                const QList<theLwConnection *> &systems = m_fleet->systems();
                return systems[0]->connection->status()->ready() &&
                       systems[1]->connection->status()->ready() &&
                       systems[2]->connection->status()->state() != LW_STATE_OK;
            },
            Online);
    }

private slots:
    void initTestCase() {
        LwTest::isolateSettings();
        LockboxSim::Options options;
        options.transport = LockboxSim::Https;
        options.boxes = 3;
        options.arguments = {"--members", "6"};
        QVERIFY2(m_boxes.start(options), qPrintable(m_boxes.errorString()));
    }

    void init() {
        Wait::resetQuitting();
        lwMessageBox::clearAnswers();
        QVERIFY(m_boxes.setFault("login-rc", "1", 11, 2));
        QVERIFY(openFleet());
    }

    void cleanup() {
        QCOMPARE(lwMessageBox::pendingAnswers(), 0);
        m_runner.reset();
        m_fleet.reset();
        m_boxes.clearFault();
        for (int box = 0; box < m_boxes.boxes(); ++box)
            QVERIFY(
                m_boxes.exec(box, QStringLiteral("UPDATE MEMBERS SET PASSWORD = '%1' WHERE ID = 1")
                                      .arg(LockboxSim::adminPassword())));
    }

    // The new password goes to the online systems only and becomes the fleet's; each system
    // whose box confirmed it logs in with it from then on, the offline one keeps its own.
    void passwordChangeReachesOnlineSystems() {
        const QString admin = LockboxSim::adminPassword();
        const QString newPassword = QStringLiteral("Neu&Wort+1");
        lwMessageBox::setNextAnswer(1); // one system cannot be reached: go on
        ModalAnswer<chPasswdForm> dialog([&](chPasswdForm *form) {
            fillAndAccept(form, {{"lineEditOldPassword", admin},
                                 {"lineEditNewPassword", newPassword},
                                 {"lineEditNewPassword2", newPassword}});
        });
        LoginCommands::changePassword(*m_fleet, *m_runner, m_rows);
        QVERIFY(GuiDriver::commandsDone(*m_runner));
        QCOMPARE(dialog.opened(), 1);
        QCOMPARE(QString(m_fleet->login().password), newPassword);
        QTRY_COMPARE_WITH_TIMEOUT(adminPassword(m_boxes, 0), newPassword, Online);
        QTRY_COMPARE_WITH_TIMEOUT(adminPassword(m_boxes, 1), newPassword, Online);
        QCOMPARE(adminPassword(m_boxes, 2), admin);
        for (int box = 0; box < 2; ++box)
            QTRY_COMPARE_WITH_TIMEOUT(
                m_fleet->systems()[box]->connection->status()->login().password, newPassword,
                Online);
        QCOMPARE(m_fleet->systems()[2]->connection->status()->login().password, admin);
        // Systems added from now on log in with the new password.
        m_boxes.clearFault();
        theLwConnection *added = m_fleet->add(pinnedHost(m_boxes, 2));
        QCOMPARE(added->connection->status()->login().password, newPassword);
    }

    // "Anmelden als..." on a system that leaves the list while the login dialog is open: no new
    // connection chain is started for it.
    void loginAsForgetsARemovedSystem() {
        theLwConnection *target = m_fleet->systems()[1];
        const int before = m_boxes.requestCount(1);
        ModalAnswer<loginForm> dialog([&](loginForm *form) {
            m_fleet->remove(target);
            fillAndAccept(form, {{"lineEditPassword", QStringLiteral("Zweit+Admin&1")}});
        });
        const QUrl last = target->connection->api()->lastUrl();
        LoginCommands::loginAs(*m_fleet, *m_runner, m_rows, target);
        QVERIFY(GuiDriver::commandsDone(*m_runner));
        QCOMPARE(dialog.opened(), 1);
        // Barrier: a call queued on the client's thread after the command runs after anything
        // the command handed over; by then nothing was sent.
        bool drained = false;
        QMetaObject::invokeMethod(
            target->connection->api(), [&drained] { drained = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(drained);
        QCOMPARE(target->connection->api()->lastUrl(), last);
        QCOMPARE(m_boxes.requestCount(1), before);
        QCOMPARE(target->connection->status()->login().userNumber, LockboxSim::AdminId);
    }

    void distributionMenu_data() {
        QTest::addColumn<bool>("distributing");
        QTest::newRow("idle") << false;
        QTest::newRow("a distribution runs") << true;
    }
    // The staff member's menu offers the systems that are online, and "an alle Schlösser
    // verteilen" only while no distribution runs.
    void distributionMenu() {
        QFETCH(bool, distributing);
        lwTreeWidgetItem staff;
        staff.kind = lwTreeWidgetItem::KindStaffMember;
        LockMember person;
        person.lastName = QStringLiteral("Weiß");
        person.firstName = QStringLiteral("Jörg");
        staff.setStaffMember(person);
        m_fleet->distributing() = distributing;
        const QList<MemberDistribution::MenuEntry> entries =
            MemberDistribution::menuEntries(*m_fleet, m_rows, &staff);
        m_fleet->distributing() = false;
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries[0].text, QStringLiteral("Weiß, Jörg"));
        QCOMPARE(entries[1].all, true);
        QCOMPARE(entries[1].enabled, !distributing);
        QCOMPARE(entries[2].target, m_fleet->systems()[0]);
        QCOMPARE(entries[3].target, m_fleet->systems()[1]);
    }
};

QTEST_MAIN(TestFleetCommands)
#include "tst_fleetcommands.moc"
