// The standard rights template through its dialog (rights in the settings, the password in a
// real secret service and nowhere in the settings files, session-only without a credential
// store), and the take-over commands against stand-in lock boxes: one system, and every
// online system at once with its overall limit.
//
// The suite runs itself inside its own private secret service (scripts/with-keyring), so that
// no other suite running at the same time sees or changes the template's password.
#include "AdminTestSupport.h"

#include "TestSupport.h"

#include "api/LwTcpApi.h"
#include "app/StdPasswordStore.h"
#include "ui/lockRightsForm.h"
#include "util/Utils.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QToolButton>

#include <unistd.h>

using namespace AdminTest;
using namespace GuiDriver;

namespace {

const char *const privateKeyringMarker = "LW_ADMIN_PRIVATE_KEYRING";
const char *const noBusMarker = "LW_ADMIN_WITHOUT_SECRET_SERVICE";

const QStringList allBoxes = [] {
    QStringList names{"adminCheckBox"};
    for (const char *right : {"pin", "chip", "two", "close", "fast", "onePerson", "ema", "remote"})
        for (int lock = 1; lock <= 3; ++lock)
            names << QStringLiteral("%1CheckBox_%2").arg(QString::fromLatin1(right)).arg(lock);
    return names;
}();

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
    Configurations::instance().settings().sync();
    QByteArray bytes;
    QDirIterator files(LwTest::isolateSettings(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}

QString storedPassword() {
    StdPasswordStore fresh;
    QString password;
    fresh.read(&password);
    return password;
}

struct FormState {
    QStringList checked;
    bool webLogin = false;
    QString password;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    bool sessionOnlyShown = false;
};

FormState stateOf(const lockRightsForm *form) {
    auto *edit = form->findChild<QLineEdit *>("webPasswordLineEdit");
    return {checkedBoxes(form), form->findChild<QCheckBox *>("webLoginCheckBox")->isChecked(),
            edit->text(), edit->echoMode(),
            !form->findChild<QLabel *>("labelSessionOnly")->isHidden()};
}

void pressButton(QDialog *dialog, QDialogButtonBox::StandardButton which) {
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>("buttonBox")->button(which),
                      Qt::LeftButton);
}

// Ticks exactly `boxes` (and the web login when a password is given) and presses `button`.
auto fillRights(const QStringList &boxes, const QString &password,
                QDialogButtonBox::StandardButton button) {
    return [=](lockRightsForm *form) {
        for (const QString &name : allBoxes)
            form->findChild<QCheckBox *>(name)->setChecked(boxes.contains(name));
        form->findChild<QCheckBox *>("webLoginCheckBox")->setChecked(!password.isNull());
        auto *edit = form->findChild<QLineEdit *>("webPasswordLineEdit");
        edit->clear();
        edit->insert(password); // typed (keyClicks knows no umlauts)
        pressButton(form, button);
    };
}

// Reads the template dialog as it opens, then cancels it.
FormState reopen() {
    FormState state;
    ModalAnswer<lockRightsForm> look([&](lockRightsForm *form) {
        state = stateOf(form);
        pressButton(form, QDialogButtonBox::Cancel);
    });
    lockRightsForm form;
    form.exec();
    return state;
}

} // namespace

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
    void unifyOne();
    void unifyAll_data();
    void unifyAll();

private:
    QStringList commands(int box) const;
    void markCommands();

    bool m_child = qEnvironmentVariableIsSet(noBusMarker);
    LockboxSim m_boxes;
    QList<int> m_commandMark;
};

void TestStdRights::initTestCase() {
    LwTest::isolateSettings();
    if (m_child)
        return;
    QVERIFY2(Configurations::instance().passwordStore().remove() == StdPasswordStore::ResultOk,
             "no secret service: run the suite under scripts/with-keyring");
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.boxes = 4;
    options.arguments = {"--server-name", "Tresor", "--members", "6"};
    QVERIFY2(m_boxes.start(options), qPrintable(m_boxes.errorString()));
}

void TestStdRights::init() {
    if (m_child != QByteArray(QTest::currentTestFunction()).startsWith("child"))
        QSKIP(m_child ? "runs in the parent" : "runs in a child process without a bus");
    Configurations::instance().settings().clear();
    Configurations::instance().passwordStore().remove();
    lwMessageBox::clearAnswers();
    markCommands();
}

void TestStdRights::cleanup() {
    QCOMPARE(lwMessageBox::pendingAnswers(), 0);
    lwMessageBox::clearAnswers();
    Utils::setTimeScale(1.0);
    if (!m_child) {
        m_boxes.clearFault();
        for (int box = 0; box < m_boxes.boxes(); ++box)
            QVERIFY(m_boxes.exec(box, "DELETE FROM MEMBERS WHERE PERSNUMBER = 8801"));
    }
}

void TestStdRights::markCommands() {
    m_commandMark.clear();
    for (int box = 0; box < m_boxes.boxes(); ++box)
        m_commandMark << m_boxes.value(box, "SELECT COALESCE(MAX(SEQ), 0) FROM COMMANDS").toInt();
}

// Controller commands since the test began, without the controller list each member read
// fetches (3).
QStringList TestStdRights::commands(int box) const {
    QStringList out;
    for (const QVariantList &r : m_boxes.query(
             box, QStringLiteral("SELECT DVCMD FROM COMMANDS WHERE SEQ > %1 AND DVCMD <> 3")
                      .arg(m_commandMark[box])))
        out << r[0].toString();
    return out;
}

void TestStdRights::templateRoundTrip_data() {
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
    earlier.rights[0] = {2, 3};
    earlier.rights[2] = {7};
    Configurations::instance().saveStdRights(earlier);

    QStringList storedAtWarning;
    ModalAnswer<lwMessageBox> warning([&](lwMessageBox *box) {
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
    if (!password.isEmpty())
        QVERIFY(!allSettingsBytes().contains(password.toUtf8()));

    const FormState again = reopen();
    QStringList expectedBoxes = boxes;
    expectedBoxes.sort();
    QStringList shownBoxes = again.checked;
    shownBoxes.sort();
    QCOMPARE(shownBoxes, expectedBoxes);
    QCOMPARE(again.webLogin, !kept.isEmpty());
    QCOMPARE(again.password, kept);
    QCOMPARE(again.echo, QLineEdit::Password);
    QVERIFY(!again.sessionOnlyShown);

    // "Abbrechen" saves nothing.
    {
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
    const FormState shown = reopen();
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
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=/nonexistent/lw-no-bus"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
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

// "Änderungen übernehmen": command 2 on the selected system only, the row marked busy, the
// members read again at once.
void TestStdRights::unifyOne() {
    storeHosts({pinnedHost(m_boxes, 0), pinnedHost(m_boxes, 1)});
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QVERIFY2(waitSettled(w.get(), {true, true}), qPrintable(describe(w.get())));
    markCommands();
    QVERIFY(m_boxes.exec(0, "INSERT INTO MEMBERS (LASTNAME, FIRSTNAME, TITLE, ONEOPEN, ACTIVE, "
                            "PERSNUMBER, LOCKUSER, PASSWORD) VALUES ('Neumann', 'Nina', '', 0, "
                            "1, 8801, 88, 'x')"));
    QVERIFY(m_boxes.setFault("slow", "100", 14, 0));
    theLwConnection *record = w->connections[0];
    select(w.get(), findRow(record->item, "Online: 4711"));

    QSet<QString> texts;
    bool greyed = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        texts.insert(record->item->text(0));
        greyed = greyed || record->item->isDisabled();
    });
    watch.start();
    w->contextUnify();
    watch.stop();

    QCOMPARE(commands(0), QStringList{"2"});
    QCOMPARE(commands(1), QStringList{});
    QVERIFY(texts.contains("Tresor - Arbeite..."));
    QVERIFY(greyed);
    QVERIFY(record->connection->api()->memberByPersNumber(8801).id != 0); // read again
    QVERIFY(record->connection->status()->changed.load() ||
            record->connection->status()->updating.load());
    QTRY_VERIFY_WITH_TIMEOUT(findRow(record->item, "Neumann, Nina (8801)") != nullptr, Online);
    QVERIFY2(waitSettled(w.get(), {true, true}), qPrintable(describe(w.get())));
    QCOMPARE(record->item->text(0), QStringLiteral("Tresor"));
}

void TestStdRights::unifyAll_data() {
    QTest::addColumn<QString>("fleet"); // per system: o online, g online but greyed, d dead
    QTest::addColumn<int>("silentBox"); // box that never answers command 2, or -1
    QTest::addColumn<QString>("sent");  // per box 0..3: 1 when command 2 was sent to it
    QTest::newRow("every online, enabled system at once") << "oodgo" << -1 << "1101";
    QTest::newRow("one never answers: dropped at the limit") << "ooo" << 1 << "1110";
    QTest::newRow("none online") << "dd" << -1 << "0000";
    QTest::newRow("empty list") << "" << -1 << "0000";
}

void TestStdRights::unifyAll() {
    QFETCH(QString, fleet);
    QFETCH(int, silentBox);
    QFETCH(QString, sent);
    QStringList hosts;
    QList<bool> expect;
    QList<int> boxOf; // box of each system, -1 for a dead host
    int nextBox = 0;
    for (QChar kind : fleet) {
        if (kind == 'd') {
            hosts << deadHost();
            boxOf << -1;
        } else {
            hosts << pinnedHost(m_boxes, nextBox);
            boxOf << nextBox++;
        }
        expect << (kind != 'd');
    }
    storeHosts(hosts);
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QVERIFY2(waitSettled(w.get(), expect), qPrintable(describe(w.get())));
    w->pollTimer->stop(); // rows stay as unifyAll leaves them
    markCommands();
    for (int box = 0; box < m_boxes.boxes(); ++box)
        QVERIFY(m_boxes.exec(box, "INSERT INTO MEMBERS (LASTNAME, FIRSTNAME, TITLE, ONEOPEN, "
                                  "ACTIVE, PERSNUMBER, LOCKUSER, PASSWORD) VALUES ('Neumann', "
                                  "'Nina', '', 0, 1, 8801, 88, 'x')"));
    for (int i = 0; i < fleet.size(); ++i) {
        if (fleet[i] == 'g')
            w->connections[i]->item->setDisabled(true);
    }
    // The answers take their time, so every request is seen waiting; one box may never answer.
    QVERIFY(m_boxes.setFault("slow", "300", 14));
    if (silentBox >= 0) {
        QVERIFY(m_boxes.setFault("no-reply", {}, 14, silentBox));
        Utils::setTimeScale(0.03); // the 300 s limit
    }

    // While it runs: how many systems wait for command 2 at the same moment, and the button.
    auto *button = w->findChild<QToolButton *>("toolButtonUnify");
    int mostAtOnce = 0;
    bool buttonDisabled = false;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        int waiting = 0;
        for (const theLwConnection *record : std::as_const(w->connections))
            waiting += record->connection->api()->pendingRequest() == LW_API_HTTP_DVSERIAL;
        mostAtOnce = std::max(mostAtOnce, waiting);
        buttonDisabled = buttonDisabled || !button->isEnabled();
    });
    watch.start();
    QTest::mouseClick(button, Qt::LeftButton);
    watch.stop();
    Utils::setTimeScale(1.0);

    QVERIFY(button->isEnabled());
    // Recorded by every box that answered (one that never answers does not carry it out).
    QString recorded;
    for (int box = 0; box < 4; ++box)
        recorded += commands(box) == QStringList{"2"} ? '1' : '0';
    QString answeredBoxes = sent;
    if (silentBox >= 0)
        answeredBoxes[silentBox] = '0';
    QCOMPARE(recorded, answeredBoxes);
    const int expectedAtOnce = int(sent.count('1'));
    QCOMPARE(mostAtOnce, expectedAtOnce);
    QCOMPARE(buttonDisabled, expectedAtOnce > 0);

    for (int i = 0; i < fleet.size(); ++i) {
        const theLwConnection *record = w->connections[i];
        const int box = boxOf[i];
        const bool commanded = box >= 0 && sent[box] == '1';
        const bool answered = commanded && box != silentBox;
        const QString name =
            box == 0 ? QStringLiteral("Tresor") : QStringLiteral("Tresor-%1").arg(box);
        // Answered: members read again, rows greyed until the next poll. Dropped at the
        // limit: enabled again, the text still marked. Not commanded: untouched.
        QCOMPARE(record->connection->api()->memberByPersNumber(8801).id != 0, answered);
        QCOMPARE(record->connection->status()->changed.load(), answered);
        QCOMPARE(record->item->isDisabled(), answered || fleet[i] == 'g');
        if (commanded)
            QCOMPARE(record->item->text(0), name + " - Arbeite...");
        else if (box >= 0)
            QCOMPARE(record->item->text(0), name);
    }
    // The next polls rebuild every commanded row.
    for (int i = 0; i < fleet.size(); ++i) {
        if (fleet[i] == 'g')
            w->connections[i]->item->setDisabled(false);
    }
    m_boxes.clearFault();
    w->pollTimer->start();
    if (silentBox >= 0) {
        w->connections[silentBox]->connection->invalidateMembers();
        w->connections[silentBox]->connection->status()->changed = true;
    }
    QVERIFY2(waitSettled(w.get(), expect), qPrintable(describe(w.get())));
    for (int i = 0; i < fleet.size(); ++i) {
        if (boxOf[i] >= 0 && sent[boxOf[i]] == '1')
            QVERIFY(findRow(w->connections[i]->item, "Neumann, Nina (8801)"));
    }
}

// Runs the suite inside its own private secret service unless it already is in one.
int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet(privateKeyringMarker) &&
        !qEnvironmentVariableIsSet(noBusMarker)) {
        const QByteArray script = qgetenv("LW_SOURCE_DIR") + "/scripts/with-keyring";
        qputenv(privateKeyringMarker, "1");
        std::vector<char *> args{const_cast<char *>(script.constData())};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execv(script.constData(), args.data());
        qWarning("cannot run %s: the suite uses the session's secret service", script.constData());
        qunsetenv(privateKeyringMarker);
    }
    QApplication app(argc, argv);
    TestStdRights suite;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_stdrights.moc"
