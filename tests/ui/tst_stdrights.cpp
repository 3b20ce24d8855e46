// The standard rights template through its dialog: rights in the settings, the password in a
// real secret service and nowhere in the settings files, session-only without a credential
// store.
//
// Like every suite, it runs inside its own private secret service (scripts/with-keyring), so
// no other suite running at the same time sees or changes the template's password.
#include "AdminTestSupport.h"

#include "TestSupport.h"

#include "settings/StdPasswordStore.h"
#include "ui/lockRightsForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QToolButton>

using namespace AdminTest;
using namespace GuiDriver;

namespace {

// The markers are only tested for being set. Either one in the environment makes m_child true, so
// the process is a child started by sessionOnlyWithoutCredentialStore or refusedByLockedKeyring.
const char *const noBusMarker = "LW_ADMIN_WITHOUT_SECRET_SERVICE";
const char *const lockedMarker = "LW_ADMIN_LOCKED_KEYRING";

// The admin box plus eight right names for each of locks 1 to 3, so 25 names such as
// "pinCheckBox_2". Reading and filling the dialog covers only these boxes.
const QStringList allBoxes = [] {
    QStringList names{"adminCheckBox"};
    for (const char *right : {"pin", "chip", "two", "close", "fast", "onePerson", "ema", "remote"})
        for (int lock = 1; lock <= 3; ++lock)
            names << QStringLiteral("%1CheckBox_%2").arg(QString::fromLatin1(right)).arg(lock);
    return names;
}();

// Names come back in allBoxes order, not sorted. oldPasswordMovedIntoStore compares directly and
// relies on "adminCheckBox" preceding "pinCheckBox_1". templateRoundTrip sorts both sides first.
QStringList checkedBoxes(const lockRightsForm *form) {
    QStringList names;
    for (const QString &name : allBoxes) {
        if (form->findChild<QCheckBox *>(name)->isChecked())
            names << name;
    }
    return names;
}

// "key=value" of every entry of the settings group "stdRights".
QStringList storedTemplate() {
    // sync() writes pending values and picks up what the dialog saved through the same settings
    // before the group is read. The sort is by string, so "10_3=1" comes before "2_3=1", as the
    // expected lists in the data rows show.
    QSettings &s = Configurations::instance().settings();
    s.sync();
    QStringList entries;
    s.beginGroup("stdRights");
    for (const QString &key : s.allKeys())
        entries << key + "=" + s.value(key).toString();
    s.endGroup();
    entries.sort();
    return entries;
}

// Every byte of the isolated settings directory.
QByteArray allSettingsBytes() {
    // Syncing first puts any value still held only in memory into the files, so a password waiting
    // there cannot slip past the byte search.
    Configurations::instance().settings().sync();
    return LwTest::isolatedSettingsBytes();
}

QString storedPassword() {
    // A separate StdPasswordStore instance reads the password, not the one Configurations holds.
    // The result of read is not checked; the caller's comparison with the expected password
    // decides.
    StdPasswordStore fresh;
    QString password;
    fresh.read(&password);
    return password;
}

// What the template dialog shows when it opens. sessionOnlyShown is true when the label telling
// that the password is kept only for the session is not hidden.
struct FormState {
    QStringList checked;
    bool webLogin = false;
    QString password;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    bool sessionOnlyShown = false;
};

FormState stateOf(const lockRightsForm *form) {
    // isHidden looks at the label's own state, so the answer does not depend on whether the dialog
    // itself is shown yet.
    auto *edit = form->findChild<QLineEdit *>("webPasswordLineEdit");
    return {checkedBoxes(form), form->findChild<QCheckBox *>("webLoginCheckBox")->isChecked(),
            edit->text(), edit->echoMode(),
            !form->findChild<QLabel *>("labelSessionOnly")->isHidden()};
}

// Both lockRightsForm and lwMessageBox are answered through this, so each needs a QDialogButtonBox
// named "buttonBox".
void pressButton(QDialog *dialog, QDialogButtonBox::StandardButton which) {
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>("buttonBox")->button(which),
                      Qt::LeftButton);
}

// Ticks exactly `boxes` (and the web login when a password is given) and presses `button`.
auto fillRights(const QStringList &boxes, const QString &password,
                QDialogButtonBox::StandardButton button) {
    // Captures copies, so the returned function can run after the caller's lists are gone. Every
    // box is set, not just ticked, so any right the dialog loaded from the stored template is
    // cleared. A null password unticks the web login, while "" would tick it with an empty field.
    return [=](lockRightsForm *form) {
        for (const QString &name : allBoxes)
            form->findChild<QCheckBox *>(name)->setChecked(boxes.contains(name));
        form->findChild<QCheckBox *>("webLoginCheckBox")->setChecked(!password.isNull());
        auto *edit = form->findChild<QLineEdit *>("webPasswordLineEdit");
        // insert() adds at the cursor, and the field may open holding the stored password, so it
        // is emptied first.
        edit->clear();
        edit->insert(password); // typed (keyClicks knows no umlauts)
        pressButton(form, button);
    };
}

// Reads the template dialog as it opens, then cancels it.
FormState reopen() {
    FormState state;
    // The answer is set up before exec(), which blocks until the dialog closes. Cancelling keeps
    // the look from saving anything.
    ModalAnswer<lockRightsForm> look([&](lockRightsForm *form) {
        state = stateOf(form);
        pressButton(form, QDialogButtonBox::Cancel);
    });
    lockRightsForm form;
    form.exec();
    return state;
}

} // namespace

// Functions whose names start with "child" run only in a child process, all others only in the
// parent. init() sorts them.
class TestStdRights : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void templateRoundTrip_data();
    void templateRoundTrip();
    void oldPasswordMovedIntoStore();
    void sessionOnlyWithoutCredentialStore();
    void childSessionOnly();
    void refusedByLockedKeyring();
    void childRefusedByLockedKeyring();

private:
    bool m_child =
        qEnvironmentVariableIsSet(noBusMarker) || qEnvironmentVariableIsSet(lockedMarker);
};

// In the parent, a successful removal of the stored password doubles as proof that a secret
// service answers. A child skips this, because the no-bus child has none to reach.
void TestStdRights::initTestCase() {
    LwTest::isolateSettings();
    if (m_child)
        return;
    QVERIFY2(Configurations::instance().passwordStore().remove() == StdPasswordStore::ResultOk,
             "no secret service: run the suite under scripts/with-keyring");
}

void TestStdRights::init() {
    // Skips when the process kind and the name prefix differ. In the parent, childSessionOnly has
    // m_child false and the prefix true, so it is skipped; in a child started with that name it
    // runs.
    if (m_child != QByteArray(QTest::currentTestFunction()).startsWith("child"))
        QSKIP(m_child ? "runs in the parent" : "runs in a child process");
    // Each case starts with no settings and no stored password. The result of the removal is not
    // checked here.
    Configurations::instance().settings().clear();
    Configurations::instance().passwordStore().remove();
    lwMessageBox::clearAnswers();
}

void TestStdRights::cleanup() {
    // An answer still queued means a message box the case expected never appeared.
    QCOMPARE(lwMessageBox::pendingAnswers(), 0);
    lwMessageBox::clearAnswers();
}

void TestStdRights::templateRoundTrip_data() {
    // Stored keys read "right_lock=1". Admin writes key 1 on all three locks, PIN 2, chip 3, ema 9
    // and remote 10, as the rows show.
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("password"); // null: web login not ticked
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("kept"); // the password in the credential store
    QTest::addColumn<bool>("warned");
    QTest::newRow("admin and PIN on lock 2")
        << QStringList{"adminCheckBox", "pinCheckBox_2"} << "Sicher+&=1 ä"
        << QStringList{"1_1=1", "1_2=1", "1_3=1", "2_2=1"} << "Sicher+&=1 ä" << false;
    QTest::newRow("every right of lock 3, no web login")
        << QStringList{"pinCheckBox_3",  "chipCheckBox_3",      "twoCheckBox_3", "closeCheckBox_3",
                       "fastCheckBox_3", "onePersonCheckBox_3", "emaCheckBox_3", "remoteCheckBox_3"}
        << QString()
        << QStringList{"10_3=1", "2_3=1", "3_3=1", "5_3=1", "6_3=1", "7_3=1", "8_3=1", "9_3=1"}
        << "" << false;
    // The boundary: five characters are too short. The template is saved with no password, and
    // only then the warning comes; six characters are kept.
    QTest::newRow("5-character password: saved empty, then warned")
        << QStringList{"chipCheckBox_1", "remoteCheckBox_2"} << "Ab+&5"
        << QStringList{"10_2=1", "3_1=1"} << "" << true;
    QTest::newRow("6 characters") << QStringList{"emaCheckBox_2"} << "Ab+&56"
                                  << QStringList{"9_2=1"} << "Ab+&56" << false;
}

// Through the window's tool button: saved as described, the password only in the credential
// store, and reopening shows exactly the saved state.
void TestStdRights::templateRoundTrip() {
    QFETCH(QStringList, boxes);
    QFETCH(QString, password);
    QFETCH(QStringList, stored);
    QFETCH(QString, kept);
    QFETCH(bool, warned);
    auto w = openWindow(1, "x");
    QVERIFY(w);

    // An earlier template, to see that the save replaces it as a whole.
    StdRights earlier;
    // None of the expected lists holds a key of this template, so anything of it left behind fails
    // the comparison.
    earlier.rights[0] = {2, 3};
    earlier.rights[2] = {7};
    Configurations::instance().saveStdRights(earlier);

    QStringList storedAtWarning;
    ModalAnswer<lwMessageBox> warning([&](lwMessageBox *box) {
        // Read while the warning is up, to prove the template was written before it.
        storedAtWarning = storedTemplate();
        QCOMPARE(box->findChild<QLabel *>("message")->text(),
                 QStringLiteral("Das Passwort muss mindestens 6 Zeichen lang sein"));
        pressButton(box, QDialogButtonBox::Ok);
    });
    ModalAnswer<lockRightsForm> dialog(fillRights(boxes, password, QDialogButtonBox::Ok));
    QTest::mouseClick(w->findChild<QToolButton *>("toolButtonStdRights"), Qt::LeftButton);
    QCOMPARE(dialog.opened(), 1);
    QCOMPARE(warning.opened(), warned ? 1 : 0);
    if (warned)
        QCOMPARE(storedAtWarning, stored); // saved before the warning

    QCOMPARE(storedTemplate(), stored);
    QCOMPARE(storedPassword(), kept);
    QCOMPARE(Configurations::instance().readStdRights().password, kept);
    // Skipped for a null or empty password, because an empty byte array is contained in any data.
    if (!password.isEmpty())
        QVERIFY(!allSettingsBytes().contains(password.toUtf8()));

    const FormState again = reopen();
    QStringList expectedBoxes = boxes;
    expectedBoxes.sort();
    QStringList shownBoxes = again.checked;
    shownBoxes.sort();
    QCOMPARE(shownBoxes, expectedBoxes);
    // The web login shows ticked only when a password was kept, so the five-character row reopens
    // unticked although it was ticked.
    QCOMPARE(again.webLogin, !kept.isEmpty());
    QCOMPARE(again.password, kept);
    QCOMPARE(again.echo, QLineEdit::Password);
    QVERIFY(!again.sessionOnlyShown);

    // "Abbrechen" saves nothing.
    {
        // Different rights and password, then "Abbrechen", opened through the slot instead of the
        // tool button.
        ModalAnswer<lockRightsForm> cancel(
            fillRights({"adminCheckBox"}, "Anders+123", QDialogButtonBox::Cancel));
        w->stdRights();
        QCOMPARE(cancel.opened(), 1);
    }
    QCOMPARE(storedTemplate(), stored);
    QCOMPARE(storedPassword(), kept);
}

// A password an older version kept in the settings file moves into the credential store.
void TestStdRights::oldPasswordMovedIntoStore() {
    QSettings &s = Configurations::instance().settings();
    s.setValue("stdRights/stdPasswd", "Alt+Passwort1");
    s.setValue("stdRights/2_1", "1");
    s.setValue("stdRights/1_2", "1");
    s.sync();
    // Only opening and cancelling the dialog moves the password. Afterwards the store holds it and
    // the settings keep just the two right keys.
    const FormState shown = reopen();
    // Only key "1_2" of the admin keys is set, yet the admin box shows ticked.
    QCOMPARE(shown.checked, QStringList({"adminCheckBox", "pinCheckBox_1"}));
    QVERIFY(shown.webLogin);
    QCOMPARE(shown.password, QStringLiteral("Alt+Passwort1"));
    QCOMPARE(storedPassword(), QStringLiteral("Alt+Passwort1"));
    QCOMPARE(storedTemplate(), QStringList({"1_2=1", "2_1=1"}));
    QVERIFY(!allSettingsBytes().contains("Alt+Passwort1"));
}

// Runs the child case in a process whose session bus leads nowhere.
void TestStdRights::sessionOnlyWithoutCredentialStore() {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(noBusMarker), QStringLiteral("1"));
    // The session bus points at a socket that does not exist, so no secret service can be reached.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent/lw-no-bus"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The same executable with one function name runs just that test. The PASS line is checked
    // too, because a skipped test also exits with 0.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("childSessionOnly")});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    QVERIFY2(output.contains("PASS   : TestStdRights::childSessionOnly()"), output.constData());
}

void TestStdRights::childSessionOnly() {
    FormState first;
    {
        // The state is read as the dialog opens, so it shows whether the session-only notice
        // appears before anything is saved.
        ModalAnswer<lockRightsForm> dialog([&](lockRightsForm *form) {
            first = stateOf(form);
            fillRights({"pinCheckBox_1"}, "Nur+Sitzung1", QDialogButtonBox::Ok)(form);
        });
        lockRightsForm form;
        form.exec();
        QCOMPARE(dialog.opened(), 1);
    }
    QVERIFY(first.sessionOnlyShown);
    QVERIFY(!Configurations::instance().passwordStore().isPersistent());
    QCOMPARE(storedTemplate(), QStringList{"2_1=1"});
    QVERIFY(!allSettingsBytes().contains("Nur+Sitzung1"));
    // Kept for the running session.
    const FormState again = reopen();
    QCOMPARE(again.password, QStringLiteral("Nur+Sitzung1"));
    QVERIFY(again.sessionOnlyShown);
}

// Runs the child case in a secret service of its own (scripts/with-keyring), whose keyring
// the child locks: the store then refuses every write.
void TestStdRights::refusedByLockedKeyring() {
    // The script that gives the child its own secret service is found through the source
    // directory.
    const QString sourceDir = qEnvironmentVariable("LW_SOURCE_DIR");
    if (sourceDir.isEmpty())
        QSKIP("LW_SOURCE_DIR not set: run the suite through ctest");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(lockedMarker), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        sourceDir + QStringLiteral("/scripts/with-keyring"),
        {QCoreApplication::applicationFilePath(), QStringLiteral("childRefusedByLockedKeyring")});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    QVERIFY2(output.contains("PASS   : TestStdRights::childRefusedByLockedKeyring()"),
             output.constData());
}

void TestStdRights::childRefusedByLockedKeyring() {
    StdPasswordStore &store = Configurations::instance().passwordStore();
    // Written while the collection is unlocked, so the store counts as persistent when the dialog
    // opens.
    QCOMPARE(store.write(QStringLiteral("Vorher+1")), int(StdPasswordStore::ResultOk));
    // The default collection locked, with no prompt that could unlock it again.
    QCOMPARE(QProcess::execute(
                 QStringLiteral("dbus-send"),
                 {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                  QStringLiteral("--dest=org.freedesktop.secrets"),
                  QStringLiteral("/org/freedesktop/secrets"),
                  QStringLiteral("org.freedesktop.Secret.Service.Lock"),
                  QStringLiteral("array:objpath:/org/freedesktop/secrets/collection/login")}),
             0);

    QStringList said;
    // Collects every message, so the comparison below proves exactly one, for the failed write.
    ModalAnswer<lwMessageBox> report([&](lwMessageBox *box) {
        said << box->findChild<QLabel *>("message")->text();
        pressButton(box, QDialogButtonBox::Ok);
    });
    FormState first;
    ModalAnswer<lockRightsForm> dialog([&](lockRightsForm *form) {
        first = stateOf(form);
        fillRights({"pinCheckBox_2"}, "Abgelehnt+1", QDialogButtonBox::Ok)(form);
    });
    {
        lockRightsForm form;
        form.exec();
    }
    QCOMPARE(dialog.opened(), 1);
    QVERIFY(!first.sessionOnlyShown); // the store was there when the dialog opened
    QCOMPARE(said, QStringList{lockRightsForm::sessionOnlyText(StdPasswordStore::ResultFailed)});
    QVERIFY(!store.isPersistent());
    QCOMPARE(storedTemplate(), QStringList{"2_2=1"});
    QVERIFY(!allSettingsBytes().contains("Abgelehnt+1"));
    // Kept for the running session, not the password the store held before.
    QCOMPARE(Configurations::instance().readStdRights().password, QStringLiteral("Abgelehnt+1"));
    const FormState again = reopen();
    QCOMPARE(again.password, QStringLiteral("Abgelehnt+1"));
    QVERIFY(again.sessionOnlyShown);
}

int main(int argc, char **argv) {
    // A QApplication is needed for the widgets. The arguments carry the function name the parent
    // passes to a child into qExec.
    QApplication app(argc, argv);
    TestStdRights suite;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_stdrights.moc"
