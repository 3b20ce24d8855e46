// Dual control in the real window against stand-in boxes: "Vier-Augen-Prinzip..." turns an
// action's rule on without a second person while none is on, and once one is, changing the
// rule needs a second person proven at the boxes; the standard rights template and a
// desired-state apply under dual control are not saved or sent when the second person is not
// confirmed, and are when they are. The trail names both persons.
#include "AdminTestSupport.h"
#include "TestSupport.h"
#include "TrailEntries.h"
#include "audit/AuditEntry.h"
#include "audit/AuditLog.h"
#include "ui/ApproverDialog.h"
#include "ui/DesiredStateWindow.h"
#include "ui/DualControlDialog.h"
#include "ui/FileDialogs.h"
#include "ui/chPasswdForm.h"
#include "ui/lockRightsForm.h"
#include "ui/lwStudioMainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

using namespace AdminTest;

namespace {

constexpr qint64 Approver = 4800;
const QString approverPassword = QStringLiteral("Zweite-2025");

} // namespace

// The slots share one window and one Configurations instance and run in declaration order. The
// first leaves DualStdRights on, and the second relies on that. The third turns DualApply back on
// itself.
class TestDualControlWindow : public QObject {
    Q_OBJECT

private:
    // The box the window talks to, started over HTTPS with eight members. All of its SQL reads
    // here go to index 0.
    LockboxSim m_sim;
    std::unique_ptr<lwStudioMainForm> m_window;
    // Holds the desired-state CSV; the directory is removed when the test object is destroyed.
    QTemporaryDir m_dir;

private slots:
    // Settings are isolated before anything reads Configurations. The extra administrator gives
    // the console someone other than its own login to name as approver. The window is opened
    // logged in as LockboxSim::AdminId, so that member counts as "the same person" later.
    void initTestCase() {
        LwTest::isolateSettings();
        LockboxSim::Options options;
        options.transport = LockboxSim::Https;
        options.arguments = {"--members", "8"};
        // QVERIFY2 leaves the slot on failure, so the window is never opened against a box that
        // failed to start.
        QVERIFY2(m_sim.start(options), qPrintable(m_sim.errorString()));
        QVERIFY(m_sim.addAdministrator(0, 4800, QStringLiteral("Zweite-2025")));
        storeHosts({pinnedHost(m_sim, 0)});
        m_window = GuiDriver::openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
        QVERIFY(m_window);
        QVERIFY2(waitSettled(m_window.get(), {true}), qPrintable(describe(m_window.get())));
    }
    // Clearing both answer queues keeps an unused answer from a failed slot from answering a later
    // box. Resetting the window here closes it while m_sim still runs.
    void cleanupTestCase() {
        ApproverDialog::clearAnswers();
        lwMessageBox::clearAnswers();
        m_window.reset();
    }

    // Once the first block turns a rule on, a single person can no longer change the rules, so the
    // second block must go through ApproverDialog. The same dialog object is accepted three times
    // with the same unchecked box: declined, wrongly approved, then properly approved.
    void settingsNeedASecondPersonOnceOn() {
        QVERIFY(m_window->findChild<QAction *>("actionVierAugen"));
        {
            // None on yet: one person may turn a rule on.
            DualControlDialog dialog(m_window->connections);
            // With no rule on yet, accepting must succeed without asking an approver;
            // pendingAnswers stays 0.
            dialog.findChild<QCheckBox *>("checkBoxStdRights")->setChecked(true);
            dialog.findChild<QCheckBox *>("checkBoxApply")->setChecked(true);
            dialog.accept();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(ApproverDialog::pendingAnswers(), 0);
        }
        QVERIFY(Configurations::instance().dualControl(Configurations::DualStdRights));
        QCOMPARE(LwTest::trailEntries().last().action, QStringLiteral("dual-control-settings"));
        {
            // Turning one off now needs the second person; declined, nothing changes.
            DualControlDialog dialog(m_window->connections);
            dialog.findChild<QCheckBox *>("checkBoxApply")->setChecked(false);
            // std::nullopt answers the approver prompt with no login, which the existing comment
            // calls declined.
            ApproverDialog::setNextAnswer(std::nullopt);
            dialog.accept();
            // The count falls to 0 only because the dialog consumed the queued answer, which
            // proves the approver prompt was shown.
            QCOMPARE(ApproverDialog::pendingAnswers(), 0);
            QVERIFY(Configurations::instance().dualControl(Configurations::DualApply));
            // The box refuses the wrong password: nothing changes either.
            ApproverDialog::setNextAnswer(ApproverLogin{Approver, QStringLiteral("falsch")});
            // Answer 0 closes the message that reports the refusal, whose text is checked two
            // lines down.
            lwMessageBox::setNextAnswer(0);
            dialog.accept();
            QVERIFY(Configurations::instance().dualControl(Configurations::DualApply));
            QVERIFY(lwMessageBox::takeAnswered().last().message.contains("Freigabe abgelehnt"));
            // Confirmed: changed, and the trail names the approver.
            ApproverDialog::setNextAnswer(ApproverLogin{Approver, approverPassword});
            dialog.accept();
            QVERIFY(!Configurations::instance().dualControl(Configurations::DualApply));
        }
        const AuditEntry last = LwTest::trailEntries().last();
        QCOMPARE(last.action, QStringLiteral("dual-control-settings"));
        QCOMPARE(last.approver, Approver);
        // The detail records the whole rule set after the change: stdRights still 1, apply now 0.
        QVERIFY(last.detail.contains("stdRights=1") && last.detail.contains("apply=0"));
    }

    // The template is guarded by DualStdRights, which the previous slot left on.
    void templateIsSavedOnlyWithTheSecondPerson() {
        QVERIFY(Configurations::instance().dualControl(Configurations::DualStdRights));
        const StdRights before = Configurations::stdRightsIn(Configurations::instance().settings());
        lockRightsForm form;
        form.setApprovalSystems(m_window->connections);
        StdRights wanted;
        // Only the first of the three lists is filled; it is read back below as rights[0].
        wanted.rights = {QList<int>{2, 3}, {}, {}};
        form.showRights(wanted);
        // The same person as the console: refused, nothing saved, the dialog stays.
        ApproverDialog::setNextAnswer(
            ApproverLogin{LockboxSim::AdminId, LockboxSim::adminPassword()});
        lwMessageBox::setNextAnswer(0);
        form.accept();
        QVERIFY(lwMessageBox::takeAnswered().last().message.contains("gleiche Person"));
        QCOMPARE(Configurations::stdRightsIn(Configurations::instance().settings()).rights,
                 before.rights);
        // result() stays 0, QDialog::Rejected, because the refused accept did not close the form.
        QCOMPARE(form.result(), 0);
        ApproverDialog::setNextAnswer(ApproverLogin{Approver, approverPassword});
        form.accept();
        QCOMPARE(Configurations::stdRightsIn(Configurations::instance().settings()).rights[0],
                 (QList<int>{2, 3}));
        QCOMPARE(LwTest::trailEntries().last().action, QStringLiteral("std-rights-save"));
        QCOMPARE(LwTest::trailEntries().last().approver, Approver);
    }

    void desiredStateApplyNeedsTheSecondPerson() {
        // DualApply is switched on directly, because settingsNeedASecondPersonOnceOn left it off.
        Configurations::instance().setDualControl(Configurations::DualApply, true);
        m_window->findChild<QAction *>("actionSollZustand")->trigger();
        DesiredStateWindow *window = m_window->findChild<DesiredStateWindow *>();
        QVERIFY(window);
        // The current state is saved through FileDialogs into the temporary file. The queued 1
        // answers a message box the save may show.
        const QString file = m_dir.filePath("soll.csv");
        FileDialogs::setNextFileName(file);
        lwMessageBox::setNextAnswer(1);
        window->saveCurrentState();
        QFile f(file);
        QVERIFY(f.open(QIODevice::Append));
        // One extra row is appended for a new member numbered 999301 on the box at tlsPort(0). The
        // loaded plan therefore adds exactly one member, which added() counts on the box.
        f.write("999301;Vier;Augen;;" + hostOf(m_sim.tlsPort(0)).toUtf8() + ";1:2;;\r\n");
        f.close();
        QVERIFY(window->loadFile(file));
        const auto added = [this] {
            return m_sim.value(0, "SELECT COUNT(*) FROM MEMBERS WHERE PERSNUMBER=999301").toInt();
        };
        // Answers are queued in the order the prompts appear: the administrator's confirmation,
        // the approver login with a wrong password, then the refusal's message.
        lwMessageBox::setNextAnswer(1); // the administrator's own question
        ApproverDialog::setNextAnswer(ApproverLogin{Approver, QStringLiteral("falsch")});
        lwMessageBox::setNextAnswer(0); // the refusal's message
        window->applyPlan();
        // Right after the refused applyPlan returns, nothing is applying and the box has no new
        // member.
        QVERIFY(!window->isApplying());
        QCOMPARE(added(), 0);
        lwMessageBox::setNextAnswer(1);
        ApproverDialog::setNextAnswer(ApproverLogin{Approver, approverPassword});
        // The spy is connected before applyPlan so an early applyEnded is not missed; the apply
        // then runs asynchronously for up to 60 s.
        QSignalSpy ended(window, &DesiredStateWindow::applyEnded);
        window->applyPlan();
        QVERIFY(ended.wait(60000));
        QCOMPARE(added(), 1);
        // The whole trail is searched, since an apply may write several entries. Only one naming
        // both the new member and the approver counts.
        bool named = false;
        for (const AuditEntry &entry : LwTest::trailEntries())
            named = named || (entry.action == QLatin1String("desired-state-apply") &&
                              entry.persNumber == 999301 && entry.approver == Approver);
        QVERIFY(named);
        window->close();
    }

    void passwordChangeAsksTheSecondPerson() {
        Configurations::instance().setDualControl(Configurations::DualPassword, true);
        const auto boxPassword = [this] {
            return m_sim
                .value(0, QStringLiteral("SELECT PASSWORD FROM MEMBERS WHERE PERSNUMBER=%1")
                              .arg(LockboxSim::AdminId))
                .toString();
        };
        const auto change = [this](const QString &newPassword) {
            // ModalAnswer fills and submits chPasswdForm whenever chgPasswd opens it. opened()
            // counts openings, and it must be exactly 1 per change.
            ModalAnswer<chPasswdForm> dialog([&](chPasswdForm *form) {
                form->findChild<QLineEdit *>("lineEditOldPassword")
                    ->setText(LockboxSim::adminPassword());
                form->findChild<QLineEdit *>("lineEditNewPassword")->setText(newPassword);
                form->findChild<QLineEdit *>("lineEditNewPassword2")->setText(newPassword);
                form->findChild<QDialogButtonBox *>("buttonBox")
                    ->button(QDialogButtonBox::Ok)
                    ->click();
            });
            m_window->chgPasswd();
            QVERIFY(GuiDriver::commandsDone(m_window));
            QCOMPARE(dialog.opened(), 1);
        };
        // Nobody approves: nothing is sent.
        ApproverDialog::setNextAnswer(std::nullopt);
        change(QStringLiteral("Neu-2026-a"));
        QCOMPARE(ApproverDialog::pendingAnswers(), 0);
        // The box still holds the old password, so the declined change was never sent.
        QCOMPARE(boxPassword(), LockboxSim::adminPassword());
        // Approved: sent, and the trail names both.
        ApproverDialog::setNextAnswer(ApproverLogin{Approver, approverPassword});
        change(QStringLiteral("Neu-2026-b"));
        // The change reaches the box asynchronously, so the value is polled until Online ms have
        // passed.
        QTRY_COMPARE_WITH_TIMEOUT(boxPassword(), QStringLiteral("Neu-2026-b"), Online);
        // The box's answer is recorded when it arrives, on the network thread.
        const auto named = [] {
            for (const AuditEntry &entry : LwTest::trailEntries()) {
                if (entry.action == QLatin1String("password-change") && entry.approver == Approver)
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(named(), Online);
    }
};

QTEST_MAIN(TestDualControlWindow)
#include "tst_dualcontrolwindow.moc"
