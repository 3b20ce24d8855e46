// The console's actions recorded through the real window against stand-in lock boxes and the
// stand-in staff directory: a table of actions, each driven as the administrator does, with
// the entries it leaves (action, lock system, server name, person, outcome, detail); a scan of
// every byte of the trail for the passwords, sessions and the template's web password; and a
// trail that cannot be written (file size limit): the action goes on, the administrator is told
// at once in a box and the status bar, and the failure is recorded once writing works again.
#include "../export/ExportTestTools.h"
#include "../export/ExportWindowSupport.h"
#include "AdminTestSupport.h"
#include "AuditTestTools.h"
#include "StaffdirSim.h"
#include "TestSupport.h"

#include "api/LwTcpApi.h"
#include "locks/CertificateDetails.h"
#include "locks/LockFleet.h"
#include "ui/AuditNotice.h"
#include "ui/AuditViewer.h"
#include "ui/FileDialogs.h"
#include "ui/MemberDistribution.h"
#include "ui/StaffBranch.h"
#include "ui/addOrvalisForm.h"
#include "ui/chPasswdForm.h"
#include "ui/lockRightsForm.h"
#include "ui/mainTreeWidget.h"
#include "ui/newLockwardenForm.h"
#include "util/Utils.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>

using namespace AdminTest;
using namespace AuditTest;
using namespace GuiDriver;

namespace {

// Display text of the lock user row for person 777001 that initTestCase inserts on both boxes;
// selectRow finds that row under a lock system by this text.
const QString fernholt = QStringLiteral("Fernholt, Jana (777001)");
// The new password typed into both new-password fields of the password dialog; cleanup requires
// that it never appears in the trail bytes.
const QString newPassword = QStringLiteral("Neu+Pass 1");
// Typed into the template dialog's web password field; the expected template entry lists
// webLogin=yes, and cleanup checks that this value itself is never written.
const QString webPassword = QStringLiteral("Web-Geheim-9");
// Password of member 50, the second administrator on box 0; the "password as 5000" case changes
// it, and cleanup sets it back.
const QString secondAdminPassword = QStringLiteral("Zweit+Admin&1");

// Builds the INSERT for one MEMBERS row with first name Jana, ACTIVE 1 and ONEOPEN 0. The values
// go into the statement text as they are, so the names and passwords used here contain no quote
// characters. For example, (801, "Fernholt", 777001, 81, "x") gives member 801 with personnel
// number 777001 and lock user 81.
QString insertMember(int id, const char *last, qint64 pers, int lockUser, const QString &pw) {
    return QStringLiteral("INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, ACTIVE, "
                          "PERSNUMBER, LOCKUSER, PASSWORD) VALUES (%1, '%2', 'Jana', '', 0, 1, "
                          "%3, %4, '%5')")
        .arg(id)
        .arg(QString::fromUtf8(last))
        .arg(pers)
        .arg(lockUser)
        .arg(pw);
}

// One RIGHTS row linking a member ID to a right ID, e.g. (801, 10); the statement is run on a box
// with m_boxes.exec.
QString grant(int id, int rightId) {
    return QStringLiteral("INSERT INTO RIGHTS (MEMBERS_ID, RIGHTID) VALUES (%1, %2)")
        .arg(id)
        .arg(rightId);
}

// An entry as the table compares it: action|system|server|person|outcome|detail.
QString described(const AuditEntry &e) {
    // The person field is "persNumber/lockUser" when either number is nonzero, e.g. 777001 and 81
    // give "777001/81". When both are zero the field is empty, which gives the adjacent bars in
    // rows such as "console-login||||ok|".
    const QString person = e.persNumber || e.lockUser
                               ? QStringLiteral("%1/%2").arg(e.persNumber).arg(e.lockUser)
                               : QString();
    // The code is appended only when it is present and nonzero: outcome "failed" with code 130
    // gives "failed 130", and a zero or absent code leaves just the outcome.
    const QString outcome =
        e.code && *e.code != 0 ? QStringLiteral("%1 %2").arg(e.outcome).arg(*e.code) : e.outcome;
    // Joining six fields always gives five separators, so an empty field still keeps its place in
    // the expected strings.
    return QStringList{e.action, e.system, e.server, person, outcome, e.detail}.join('|');
}

// A lock user row of a lock system, selected as the user does.
lwTreeWidgetItem *selectRow(lwStudioMainForm *w, int system, const QString &text) {
    // Empty text selects the lock system's own row; otherwise findRow searches below that row for
    // the text. A null result selects nothing and is returned, so callers wrap the call in
    // QVERIFY.
    lwTreeWidgetItem *row = text.isEmpty()
                                ? GuiDriver::rowOf(w->connections[system])
                                : findRow(GuiDriver::rowOf(w->connections[system]), text);
    if (row)
        select(w, row);
    return row;
}

// Depth-first search of the staff tree. Each child is tested before its own children are searched,
// so the first match in child order wins; the function returns nullptr when no staff member has
// the ID. The static_cast assumes every child is an lwTreeWidgetItem.
lwTreeWidgetItem *staffMember(QTreeWidgetItem *item, int id) {
    for (int i = 0; i < item->childCount(); ++i) {
        auto *child = static_cast<lwTreeWidgetItem *>(item->child(i));
        if (child->kind == lwTreeWidgetItem::KindStaffMember && child->member().id == id)
            return child;
        if (lwTreeWidgetItem *found = staffMember(child, id))
            return found;
    }
    return nullptr;
}

// The failure box of the trail, when one is showing.
lwMessageBox *visibleFailureBox() {
    // Only a visible lwMessageBox whose "header" label shows the audit notice header counts. The
    // release outcome boxes open at the same time are not mistaken for it.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<lwMessageBox *>(top);
        if (box && box->isVisible() &&
            box->findChild<QLabel *>("header")->text() == AuditNotice::headerText())
            return box;
    }
    return nullptr;
}

} // namespace

// QtTest runs initTestCase once, then init and cleanup around every test function and every data
// row of actionsRecorded. As a result, each row gets the byte scan in cleanup.
class TestAuditTrail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void actionsRecorded_data();
    void actionsRecorded();
    void unwritableTrail();
    void viewerFromMenu();

private:
    // Read from the AuditLog singleton on every call, so init, cleanup and the checks all use the
    // directory the log actually writes to.
    QString trailDirectory() const { return AuditLog::instance().directory(); }
    void drive(lwStudioMainForm *w, const QString &command);
    QStringList placeholders(QString text) const;

    // Two simulated lock boxes over HTTPS, started once and shared by all cases; cleanup undoes
    // the database changes the cases make.
    LockboxSim m_boxes;
    // Simulated staff directory; its host is typed or configured by the staff cases.
    LwTest::StaffdirSim m_staff;
    // Holds the lock list and export files; the temporary folder is removed together with the test
    // object.
    QTemporaryDir m_files;
    // Never cleared in init, so the cleanup scan checks every session collected so far against
    // each later trail as well.
    QStringList m_sessions; // every session a box handed out during the test
    // Set by "drop twice" after the first drop and substituted for {inserted0}.
    QString m_inserted;     // the lock user number the first drop gave
};

// Starts both simulators; on failure the simulator's errorString becomes the message. Box 0
// reports server name Tresor, and the table expects the second box to report Tresor-1.
void TestAuditTrail::initTestCase() {
    LwTest::isolateSettings();
    QVERIFY(m_files.isValid());
    QVERIFY2(m_staff.start(), qPrintable(m_staff.errorString()));
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.boxes = 2;
    options.arguments = {"--server-name", "Tresor", "--members", "4"};
    QVERIFY2(m_boxes.start(options), qPrintable(m_boxes.errorString()));
    // One person with the remote release right on both boxes, under another lock user number
    // on each; a second administrator on the first box only.
    for (const QString &sql :
         {insertMember(801, "Fernholt", 777001, 81, "x"), grant(801, 10), grant(801, 2),
          insertMember(50, "Zweit", 5000, 50, secondAdminPassword), grant(50, 1)})
        QVERIFY2(m_boxes.exec(0, sql), qPrintable(sql));
    // On box 1 the same person 777001 has lock user 42 and only right 10. This gives the
    // "777001/42" entry in the release-everywhere row.
    for (const QString &sql : {insertMember(955, "Fernholt", 777001, 42, "x"), grant(955, 10)})
        QVERIFY2(m_boxes.exec(1, sql), qPrintable(sql));
}

// Every chain file is removed, so each case starts with an empty trail and its start-up entries
// are counted from zero.
void TestAuditTrail::init() {
    Configurations::instance().settings().clear();
    lwMessageBox::clearAnswers();
    FileDialogs::clearAnswers();
    for (const QString &file : AuditLog::chainFiles(trailDirectory()))
        QVERIFY(QFile::remove(file));
}

// Every answer a case queued must have been used up. The restores below undo what cases change on
// the boxes: the administrator password, the ACTIVE flag of members 801 and 955, and member 4717,
// which the drop and distribute cases add.
void TestAuditTrail::cleanup() {
    QCOMPARE(lwMessageBox::pendingAnswers(), 0);
    QCOMPARE(FileDialogs::pendingAnswers(), 0);
    lwMessageBox::clearAnswers();
    FileDialogs::clearAnswers();
    Utils::setTimeScale(1.0);
    m_boxes.clearFault();
    for (int box = 0; box < 2; ++box) {
        QVERIFY(m_boxes.exec(box, QStringLiteral("UPDATE MEMBERS SET PASSWORD = '%1' WHERE "
                                                 "PERSNUMBER = %2")
                                      .arg(LockboxSim::adminPassword())
                                      .arg(LockboxSim::AdminId)));
        QVERIFY(m_boxes.exec(box, "UPDATE MEMBERS SET ACTIVE = 1 WHERE ID IN (801, 955)"));
        QVERIFY(m_boxes.exec(box, "DELETE FROM MEMBERS WHERE PERSNUMBER = 4717"));
    }
    // Only box 0 has member 50, whose password "password as 5000" changes.
    QVERIFY(m_boxes.exec(0, QStringLiteral("UPDATE MEMBERS SET PASSWORD = '%1' WHERE ID = 50")
                                .arg(secondAdminPassword)));

    // Whatever the case did: no password, session or template password in any byte.
    const QByteArray bytes = trailBytes(trailDirectory());
    // The secrets are every session seen, the administrator password, the new password, the
    // template web password and the second administrator's password.
    QStringList secrets = m_sessions;
    secrets << LockboxSim::adminPassword() << newPassword << webPassword << secondAdminPassword;
    for (const QString &secret : std::as_const(secrets)) {
        // An empty secret would make the contains check that follows meaningless, so each must
        // carry text.
        QVERIFY(!secret.isEmpty());
        QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(secret));
    }
}

// Text is taken by value and filled in place. The lock user numbers of member 7 are read from the
// boxes at call time, so they reflect the state after the command. Splitting on newlines with
// SkipEmptyParts gives one expected entry per line.
QStringList TestAuditTrail::placeholders(QString text) const {
    text.replace("{box0}", hostOf(m_boxes.tlsPort(0)));
    text.replace("{box1}", hostOf(m_boxes.tlsPort(1)));
    text.replace("{staff}", m_staff.host());
    text.replace("{files}", m_files.path());
    // Hex SHA-256 of the simulator's certificate, matching the "sha256=" detail of the
    // certificate-trust entry.
    text.replace("{pin}", QString::fromLatin1(LockboxSim::certificateSha256().toHex()));
    text.replace("{inserted0}", m_inserted);
    text.replace("{lockuser0}",
                 m_boxes.value(0, "SELECT LOCKUSER FROM MEMBERS WHERE ID = 7").toString());
    text.replace("{lockuser1}",
                 m_boxes.value(1, "SELECT LOCKUSER FROM MEMBERS WHERE ID = 7").toString());
    return text.split('\n', Qt::SkipEmptyParts);
}

// Command names a branch of drive; entries holds the described() lines expected after the entries
// the start-up left.
void TestAuditTrail::actionsRecorded_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("entries"); // one described() line per entry, placeholders filled
    const QString pers = QStringLiteral("777001/81");
    // Empty command matches no branch of drive, so this row checks only the start-up login entry
    // itself.
    QTest::newRow("start-up login") << ""
                                    << "console-login||||ok|";
    QTest::newRow("Login ändern") << "login change"
                                  << "login-change||||ok|user=5000";
    QTest::newRow("Anmelden als...") << "login as"
                                     << "login-as|{box0}|Tresor||started|user=5000";
    QTest::newRow("neues Passwort, both boxes accept") << "password"
                                                       << "password-change|{box0}|Tresor||ok|\n"
                                                          "password-change|{box1}|Tresor-1||ok|";
    // The switch to user 5000 is part of this row's entries. Box 1 has no member 5000, and the
    // table expects it to answer "rejected" with code 1 while box 0 accepts.
    QTest::newRow("neues Passwort, one box refuses")
        << "password as 5000"
        << "login-change||||ok|user=5000\n"
           "password-change|{box0}|Tresor||ok|\n"
           "password-change|{box1}|Tresor-1||rejected 1|";
    QTest::newRow("Fernfreigabe") << "release"
                                  << "remote-release|{box0}|Tresor|" + pers + "|ok|";
    // drive sets the in-use fault on box 0 before the release, and the entry records the box's
    // code 130 as a failure.
    QTest::newRow("Fernfreigabe, lock in use")
        << "release in use"
        << "remote-release|{box0}|Tresor|" + pers + "|failed 130|";
    // Here the fault is on box 1, so the first system succeeds and the second, with lock user 42,
    // fails with 130.
    QTest::newRow("Fernfreigabe bei allen Schlössern")
        << "release everywhere"
        << "remote-release-all|{box0}|Tresor|" + pers +
               "|ok|\n"
               "remote-release-all|{box1}|Tresor-1|777001/42|failed 130|";
    QTest::newRow("Löschen of a lock user") << "delete lock user"
                                            << "lock-user-delete|{box0}|Tresor|" + pers + "|ok|";
    QTest::newRow("Löschen of a lock system") << "delete lock system"
                                              << "lock-system-delete|{box1}|Tresor-1||ok|";
    // The first drop inserts member 4717 with the number kept in m_inserted. The second drop,
    // after the overwrite question, updates the member; {lockuser0} is read afterwards, when the
    // update has given the next free number.
    QTest::newRow("member dropped, then again")
        << "drop twice"
        << "member-distribute|{box0}|Tresor|4717/{inserted0}|inserted|\n"
           "member-distribute|{box0}|Tresor|4717/{lockuser0}|updated|";
    QTest::newRow("member to every system by menu")
        << "distribute"
        << "member-distribute|{box0}|Tresor|4717/{lockuser0}|inserted|\n"
           "member-distribute|{box1}|Tresor-1|4717/{lockuser1}|inserted|";
    // The detail lists the chosen rights and webLogin=yes but not the web password.
    QTest::newRow("standard rights template saved")
        << "template"
        << "std-rights-save||||ok|lock1=3,10 lock2=3 lock3= webLogin=yes";
    QTest::newRow("Änderungen übernehmen") << "unify"
                                           << "unify|{box0}|Tresor||ok|";
    QTest::newRow("Geräteliste aktualisieren")
        << "unify all"
        << "unify-all|{box0}|Tresor||ok|\nunify-all|{box1}|Tresor-1||ok|";
    // For this row actionsRecorded stores the second box without its pin, and the entry carries
    // the pin that was trusted.
    QTest::newRow("certificate trusted") << "trust"
                                         << "certificate-trust|{box1}|||ok|sha256={pin}";
    // The system field is the address typed into the add dialog.
    QTest::newRow("lock system added") << "add"
                                       << "lock-system-add|127.0.0.1:9|||ok|";
    QTest::newRow("lock list saved, loaded, deleted")
        << "lists"
        << "lock-list-save||||ok|file={files}/Liste.csv systems=2\n"
           "lock-list-load||||ok|file={files}/Liste.csv systems=2\n"
           "lock-list-delete||||ok|list=Liste systems=2";
    QTest::newRow("export written") << "export"
                                    << "export||||ok|file={files}/Export.csv format=csv systems=2";
    QTest::newRow("staff directory loaded") << "staff"
                                            << "staff-load||||ok|host={staff}";
}

// Answers for message boxes, file dialogs and modal forms are queued before the call that opens
// them, in the order the window asks.
void TestAuditTrail::drive(lwStudioMainForm *w, const QString &command) {
    // Returns a filler for the password form: the given old password, the same new password twice,
    // then OK.
    const auto passwordDialog = [](const QString &old) {
        return [old](chPasswdForm *form) {
            form->findChild<QLineEdit *>("lineEditOldPassword")->setText(old);
            form->findChild<QLineEdit *>("lineEditNewPassword")->setText(newPassword);
            form->findChild<QLineEdit *>("lineEditNewPassword2")->setText(newPassword);
            QTest::mouseClick(
                form->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok),
                Qt::LeftButton);
        };
    };
    // The login answer is queued before newLgInData opens the login.
    if (command == "login change") {
        answerLogin(5000, secondAdminPassword);
        w->newLgInData();
    } else if (command == "login as") {
        // "Anmelden als" acts on the selected system, so box 0's row is selected first. Then both
        // systems are waited for until they settle again.
        QVERIFY(selectRow(w, 0, QString()));
        answerLogin(5000, secondAdminPassword);
        w->contextAnotherPassword();
        QVERIFY(GuiDriver::commandsDone(w));
        QVERIFY(waitSettled(w, {true, true}));
    } else if (command == "password") {
        // The ModalAnswer lives for this block; opened() counts how often the form appeared and
        // must be exactly once.
        ModalAnswer<chPasswdForm> dialog(passwordDialog(LockboxSim::adminPassword()));
        w->chgPasswd();
        QVERIFY(GuiDriver::commandsDone(w));
        QCOMPARE(dialog.opened(), 1);
    } else if (command == "password as 5000") {
        // The console first switches to 5000, so the change runs as that user with its own old
        // password.
        answerLogin(5000, secondAdminPassword);
        w->newLgInData();
        ModalAnswer<chPasswdForm> dialog(passwordDialog(secondAdminPassword));
        w->chgPasswd();
        QVERIFY(GuiDriver::commandsDone(w));
        QCOMPARE(dialog.opened(), 1);
    } else if (command.startsWith("release")) {
        // Fernholt on box 0 is selected; the last argument of setFault picks the box that reports
        // the lock in use.
        QVERIFY(selectRow(w, 0, fernholt));
        if (command == "release in use")
            QVERIFY(m_boxes.setFault("in-use", {}, 4, 0));
        if (command == "release everywhere")
            QVERIFY(m_boxes.setFault("in-use", {}, 4, 1));
        lwMessageBox::setNextAnswer(1); // the question
        // For the plain release, the outcome box handler reads the trail while the box is showing.
        // The last entry must already be the remote release, so the entry is written before the
        // outcome appears.
        if (command == "release") {
            // The entry is in the file by the time the outcome is shown.
            QStringList atOutcome;
            ModalAnswer<lwMessageBox> outcome([&](lwMessageBox *box) {
                for (const AuditEntry &entry : AuditTest::entries(trailDirectory()))
                    atOutcome << entry.action;
                box->accept();
            });
            w->contextDoKF();
            QVERIFY(GuiDriver::commandsDone(w));
            QCOMPARE(outcome.opened(), 1);
            // value() yields an empty string for an empty list, so an empty trail fails the
            // comparison instead of indexing out of range.
            QCOMPARE(atOutcome.value(atOutcome.size() - 1), QString(AuditAction::remoteRelease));
            // Returns early; the commands were already awaited above.
            return;
        }
        // The second queued answer closes the outcome box for the fault cases.
        lwMessageBox::setNextAnswer(1); // the outcome
        if (command == "release everywhere")
            w->contextDoKFAll();
        else
            w->contextDoKF();
    } else if (command == "delete lock user") {
        QVERIFY(selectRow(w, 0, fernholt));
        lwMessageBox::setNextAnswer(1);
        w->contextDeleteLw();
    } else if (command == "delete lock system") {
        QVERIFY(selectRow(w, 1, QString()));
        w->contextDeleteLw();
    } else if (command == "drop twice") {
        // Member 7 of the loaded staff tree is the drag source; member 4717 in the expected
        // entries is the person the table expects it to produce.
        lwTreeWidgetItem *source = staffMember(w->staffBranch->staffRootItem, 7);
        QVERIFY(source);
        auto *tree = w->findChild<mainTreeWidget *>("mainTree");
        emit tree->orvalisMemberDropped(source, GuiDriver::rowOf(w->connections[0]));
        QVERIFY(GuiDriver::commandsDone(w));
        // The update gives the member the next free lock user number again.
        m_inserted = m_boxes.value(0, "SELECT LOCKUSER FROM MEMBERS WHERE ID = 7").toString();
        // The systems are polled again before the second drop, so the window sees the member
        // present and asks whether to overwrite.
        QVERIFY(repoll(w, {true, true}));
        lwMessageBox::setNextAnswer(1); // "Daten überschreiben?"
        emit tree->orvalisMemberDropped(source, GuiDriver::rowOf(w->connections[0]));
        QVERIFY(GuiDriver::commandsDone(w));
    } else if (command == "distribute") {
        lwTreeWidgetItem *source = staffMember(w->staffBranch->staffRootItem, 7);
        QVERIFY(source);
        lwMessageBox::setNextAnswer(1);
        // Entry 1 of the menu built for this member is chosen, and the table expects an insert on
        // both systems.
        MemberDistribution::choose(*w->fleet, *w->operations, w->rows, source,
                                   MemberDistribution::menuEntries(*w->fleet, w->rows, source), 1);
        QVERIFY(GuiDriver::commandsDone(w));
    } else if (command == "template") {
        // Three right checkboxes and web login are ticked and the web password is typed, then OK
        // is pressed.
        ModalAnswer<lockRightsForm> dialog([](lockRightsForm *form) {
            for (const char *name : {"chipCheckBox_1", "chipCheckBox_2", "remoteCheckBox_1"})
                form->findChild<QCheckBox *>(name)->setChecked(true);
            form->findChild<QCheckBox *>("webLoginCheckBox")->setChecked(true);
            form->findChild<QLineEdit *>("webPasswordLineEdit")->setText(webPassword);
            QTest::mouseClick(
                form->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok),
                Qt::LeftButton);
        });
        w->stdRights();
        QCOMPARE(dialog.opened(), 1);
    } else if (command == "unify") {
        QVERIFY(selectRow(w, 0, QString()));
        w->contextUnify();
        QVERIFY(GuiDriver::commandsDone(w));
    } else if (command == "unify all") {
        w->unifyAll();
        QVERIFY(GuiDriver::commandsDone(w));
    } else if (command == "trust") {
        QVERIFY(selectRow(w, 1, QString()));
        lwMessageBox::setNextAnswer(1);
        w->contextTrustCertificate();
    } else if (command == "add") {
        whenModal<newLockwardenForm>([](newLockwardenForm *form) {
            form->findChild<QLineEdit *>("lineEdit")->setText("127.0.0.1:9");
            QTest::mouseClick(
                form->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok),
                Qt::LeftButton);
        });
        w->newLockwarden();
    } else if (command == "lists") {
        const QString file = m_files.filePath("Liste.csv");
        // The same file name is queued before saving and again before loading; deleteAll then asks
        // once. The table expects systems=2 in each entry.
        FileDialogs::setNextFileName(file);
        w->saveHosts();
        FileDialogs::setNextFileName(file);
        w->loadHosts();
        lwMessageBox::setNextAnswer(1);
        w->deleteAll();
    } else if (command == "export") {
        // The export's save dialog gets a file in the temporary folder, and one question is
        // answered yes.
        ExportWindow::answerSaveDialog(m_files.filePath("Export.csv"));
        lwMessageBox::setNextAnswer(1);
        w->lwPdf();
    } else if (command == "staff") {
        whenModal<addOrvalisForm>([this](addOrvalisForm *form) {
            form->findChild<QLineEdit *>("lineEdit")->setText(m_staff.host());
            QTest::mouseClick(
                form->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok),
                Qt::LeftButton);
        });
        w->loadOrvalis();
    }
    // Lock commands end off the GUI thread; their entries are written when they end.
    QVERIFY(GuiDriver::commandsDone(w));
}

// Each action, driven through the window, leaves exactly its entries, in a chain that holds.
void TestAuditTrail::actionsRecorded() {
    QFETCH(QString, command);
    QFETCH(QString, entries);
    // Only the trust row stores the second box without a pin, so that system is not expected to
    // settle before the certificate is trusted.
    const bool trust = command == "trust";
    storeHosts(
        {pinnedHost(m_boxes, 0), trust ? hostOf(m_boxes.tlsPort(1)) : pinnedHost(m_boxes, 1)});
    // The drop and distribute rows need the directory host set before the window opens. This also
    // gives a staff-load entry at start-up.
    const bool staff = command == "drop twice" || command == "distribute";
    if (staff)
        Configurations::instance().setOrvalisHost(m_staff.host());
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QVERIFY2(waitSettled(w.get(), {true, !trust}), qPrintable(describe(w.get())));
    // What the start-up left: the login, and the staff load when there is a directory.
    const qsizetype start = command.isEmpty() ? 0 : (staff ? 2 : 1);
    QCOMPARE(AuditTest::entries(trailDirectory()).size(), command.isEmpty() ? 1 : start);

    drive(w.get(), command);
    if (QTest::currentTestFailed())
        return;
    // Sessions are taken from every connection after the command, without duplicates, so cleanup
    // can search the trail for each.
    for (const theLwConnection *record : std::as_const(w->connections)) {
        const QString session = record->connection->status()->values().session;
        if (!session.isEmpty() && !m_sessions.contains(session))
            m_sessions << session;
    }

    // The boxes answer a password change and a controller command sent to every system in
    // their own time, and each answer is recorded as it comes: that order is not fixed.
    const bool anyOrder = command.startsWith("password") || command == "unify all";
    QStringList expected = placeholders(entries);
    if (anyOrder)
        expected.sort();
    // The trail is read anew on each call, because QTRY_COMPARE_WITH_TIMEOUT keeps calling it
    // until it matches or the Online timeout ends.
    const auto recorded = [&] {
        QStringList out;
        const QList<AuditEntry> all = AuditTest::entries(trailDirectory());
        for (qsizetype i = start; i < all.size(); ++i)
            out << described(all[i]);
        if (anyOrder)
            out.sort();
        return out;
    };
    // The password changes are recorded when each box has answered.
    QTRY_COMPARE_WITH_TIMEOUT(recorded(), expected, Online);
    const QList<AuditEntry> all = AuditTest::entries(trailDirectory());
    for (const AuditEntry &entry : all) {
        QCOMPARE(entry.osUser, AuditLog::instance().osUser());
        QVERIFY(entry.time.isValid());
    }
    // The first entry is the start-up login under the administrator.
    QCOMPARE(all.first().consoleUser, LockboxSim::AdminId);
    // "Login ändern" is recorded under the user number it replaces.
    QCOMPARE(all.last().consoleUser,
             command == "password as 5000" ? qint64(5000) : LockboxSim::AdminId);
    // Only "login change" and "password as 5000" switch the console user; "login as" starts a
    // session on one box and leaves the console user as it was.
    QCOMPARE(AuditLog::instance().consoleUser(),
             command.contains("5000") || command == "login change" ? qint64(5000)
                                                                   : LockboxSim::AdminId);
    // The whole chain across all chain files must verify, whatever the action wrote.
    const AuditVerdict verdict = AuditVerifier::verify(AuditLog::chainFiles(trailDirectory()));
    QVERIFY2(verdict.intact(), qPrintable(AuditVerifier::report(verdict)));
    // Answered boxes and asked dialogs are drained, and the window is closed before cleanup scans
    // the trail.
    lwMessageBox::takeAnswered();
    FileDialogs::takeAsked();
    w.reset();
}

// The trail cannot be written (file size limit): the release still reaches the box, the
// administrator is told at once in a box and in the status bar, and once the limit is lifted
// the failure and the held-back entry are written without another action.
void TestAuditTrail::unwritableTrail() {
    storeHosts({pinnedHost(m_boxes, 0), pinnedHost(m_boxes, 1)});
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QVERIFY2(waitSettled(w.get(), {true, true}), qPrintable(describe(w.get())));
    // The current chain file holds only the start-up login at this point; its bytes are the
    // reference for "nothing written".
    const QString file = trailDirectory() + "/" + AuditLog::currentFileName();
    const QByteArray before = readBytes(file);
    QVERIFY(!before.isEmpty());
    const int releasesBefore = m_boxes.value(0, "SELECT COUNT(*) FROM RELEASES").toInt();
    // Scaling by 0.05 turns the 5 s retry into 0.25 s, so recovery happens within the wait below.
    Utils::setTimeScale(0.05); // the retry every 5 s

    QVERIFY(selectRow(w.get(), 0, fernholt));
    {
        // The limit equals the file's present size, so any append fails; it is lifted when this
        // block ends.
        ExportTest::FileSizeLimit full(before.size());
        QVERIFY(full.active());
        // Two answers: the release question and its outcome box.
        lwMessageBox::setNextAnswer(1);
        lwMessageBox::setNextAnswer(1);
        w->contextDoKF();
        QVERIFY(GuiDriver::commandsDone(w));
        // The administrator sees success and the box's RELEASES count rises by one, so the release
        // went through despite the trail failing.
        QCOMPARE(answeredTexts().last(),
                 "Fernholt, Jana | Der Mitarbeiter wurde erfolgreich freigeschaltet");
        QCOMPARE(m_boxes.value(0, "SELECT COUNT(*) FROM RELEASES").toInt(), releasesBefore + 1);
        QTRY_VERIFY(visibleFailureBox());
        QVERIFY(visibleFailureBox()->findChild<QLabel *>("message")->text().startsWith(
            "Das Protokoll der Konsole kann nicht geschrieben werden ("));
        QVERIFY(w->statusBar()->currentMessage().startsWith(
            "Konsolenprotokoll kann nicht geschrieben werden: "));
        QVERIFY(AuditLog::instance().failing());
        // The failed write left the file byte for byte as before.
        QCOMPARE(readBytes(file), before);
        // Retries while the limit holds change nothing.
        QVERIFY(AuditLog::instance().retry() != 0);
        QVERIFY(AuditLog::instance().retry() != 0);
        QCOMPARE(readBytes(file), before);
    }
    // After the block the limit is gone, and the scaled retry writes on its own, with no further
    // action from the test.
    QTRY_COMPARE_WITH_TIMEOUT(w->statusBar()->currentMessage(), AuditNotice::recoveredText(1, 0),
                              Online);
    QVERIFY(!AuditLog::instance().failing());
    const QList<AuditEntry> all = AuditTest::entries(trailDirectory());
    // Three entries: the login, the failure record (held=1 dropped=0), and the held release.
    QCOMPARE(all.size(), 3);
    QCOMPARE(all[0].action, QString(AuditAction::consoleLogin));
    QCOMPARE(all[1].action, QString(AuditAction::auditFailure));
    QVERIFY2(all[1].detail.contains("held=1 dropped=0 error="), qPrintable(all[1].detail));
    QCOMPARE(described(all[2]), placeholders("remote-release|{box0}|Tresor|777001/81|ok|").first());
    // The failure is written before the held entry, but the held entry keeps the earlier time of
    // the release.
    QVERIFY(all[2].time < all[1].time);
    const AuditVerdict verdict = AuditVerifier::verify(AuditLog::chainFiles(trailDirectory()));
    QVERIFY2(verdict.intact(), qPrintable(AuditVerifier::report(verdict)));
    // The failure box stays open until it is closed here.
    visibleFailureBox()->close();
}

// "?" → "Protokoll der Konsole..." opens the viewer on the console's own trail, and again
// (read anew) when it is open.
void TestAuditTrail::viewerFromMenu() {
    // No hosts are stored, so the start-up leaves only the login entry.
    storeHosts({});
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QStringList help;
    for (QAction *action : part<QMenu>(w.get(), "menu")->actions())
        help << action->text();
    QCOMPARE(help, QStringList({"Protokoll der Konsole...", "Info", "Benachrichtigungen",
                                "Vier-Augen-Prinzip..."}));

    part<QAction>(w.get(), "actionProtokoll_der_Konsole")->trigger();
    auto *viewer = w->findChild<AuditViewer *>();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QVERIFY(viewer->isWindow());
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Protokoll der Konsole"));
    const QAbstractItemModel *table = part<QTableView>(viewer, "tableViewEntries")->model();
    // The single row is the start-up login, shown under its German action name.
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->index(0, AuditTableModel::Action).data().toString(),
             QStringLiteral("Anmeldung der Konsole"));

    lwMessageBox::setNextAnswer(1);
    // The answered deletion adds the lock-list delete entry. Triggering again must reuse the one
    // viewer and re-read its model, since the table pointer fetched earlier now shows two rows.
    w->deleteAll();
    part<QAction>(w.get(), "actionProtokoll_der_Konsole")->trigger();
    QCOMPARE(w->findChildren<AuditViewer *>().size(), 1);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->index(1, AuditTableModel::Action).data().toString(),
             QStringLiteral("Geräteliste löschen"));
    lwMessageBox::takeAnswered();
}

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TestAuditTrail)
#include "tst_audittrail.moc"
