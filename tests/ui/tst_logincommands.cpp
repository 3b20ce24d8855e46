// The console's login data and the administrator's password against stand-in lock boxes: the
// password change on every online box (checks in their order, the offline questions), another
// login on one box and "Aktualisieren" afterwards, new login data for later systems only.
#include "AdminTestSupport.h"

#include "TestSupport.h"

#include "api/LwTcpApi.h"
#include "ui/chPasswdForm.h"
#include "util/Utils.h"

#include <QLineEdit>

using namespace AdminTest;
using namespace GuiDriver;

namespace {

const QString passwordQuestionTail =
    QStringLiteral("Sollen dennoch bei den übrigen das Passwort neu gesetzt werden?");

// Fills the password dialog with the three texts and presses "Ok", or "Abbrechen".
auto passwordAnswer(const QStringList &texts, bool ok) {
    return [=](chPasswdForm *form) {
        const char *fields[] = {"lineEditOldPassword", "lineEditNewPassword",
                                "lineEditNewPassword2"};
        for (int i = 0; i < 3; ++i) {
            auto *edit = form->findChild<QLineEdit *>(fields[i]);
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            if (i < texts.size())
                QTest::keyClicks(edit, texts[i]);
        }
        auto *box = form->findChild<QDialogButtonBox *>("buttonBox");
        QTest::mouseClick(box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    };
}

QString adminPassword(const LockboxSim &sim, int box) {
    return sim
        .value(box, QStringLiteral("SELECT PASSWORD FROM MEMBERS WHERE PERSNUMBER = %1")
                        .arg(LockboxSim::AdminId))
        .toString();
}

// Text of a lock system's status row.
QString statusText(const QTreeWidgetItem *lockRow) {
    return lockRow->childCount() > 0 ? lockRow->child(0)->text(0) : QString();
}

} // namespace

class TestLoginCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void passwordChange_data();
    void passwordChange();
    void offlineSystems_data();
    void offlineSystems();
    void loginAsOneSystem_data();
    void loginAsOneSystem();
    void newLoginDataForLaterSystems();

private:
    LockboxSim m_boxes; // three boxes; the admin's password is restored after every test
};

void TestLoginCommands::initTestCase() {
    LwTest::isolateSettings();
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.boxes = 3;
    options.arguments = {"--server-name", "Kasse", "--members", "6"};
    QVERIFY2(m_boxes.start(options), qPrintable(m_boxes.errorString()));
    // A second administrator on boxes 0 and 1.
    for (int box : {0, 1}) {
        QVERIFY(m_boxes.exec(box, "INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, "
                                  "ACTIVE, PERSNUMBER, LOCKUSER, PASSWORD) VALUES (50, 'Zweit', "
                                  "'Admin', '', 0, 1, 5000, 50, 'Zweit+Admin&1')"));
        QVERIFY(m_boxes.exec(box, "INSERT INTO RIGHTS (MEMBERS_ID, RIGHTID) VALUES (50, 1)"));
    }
}

void TestLoginCommands::init() {
    Configurations::instance().settings().clear();
    lwMessageBox::clearAnswers();
}

void TestLoginCommands::cleanup() {
    QCOMPARE(lwMessageBox::pendingAnswers(), 0);
    lwMessageBox::clearAnswers();
    m_boxes.clearFault();
    for (int box = 0; box < m_boxes.boxes(); ++box)
        QVERIFY(m_boxes.exec(box, QStringLiteral("UPDATE MEMBERS SET PASSWORD = '%1' WHERE ID = 1")
                                      .arg(LockboxSim::adminPassword())));
}

void TestLoginCommands::passwordChange_data() {
    QTest::addColumn<QStringList>("input"); // old, new, repeated
    QTest::addColumn<QString>("error");     // "" when the change goes through
    const QString admin = LockboxSim::adminPassword();
    QTest::newRow("wrong old password, before the length")
        << QStringList{"Tresor-2025", "kurz", "kurz"} << "Falsches Passwort eingegeben";
    QTest::newRow("5 characters") << QStringList{admin, "Ab+&5", "Ab+&5"}
                                  << "Das neue Passwort ist zu kurz (min. 6 Zeichen)";
    QTest::newRow("repeat differs")
        << QStringList{admin, "Neu+Pass 1", "Neu+Pass 2"}
        << "Die wiederholte Eingabe des neuen Passwortes unterscheidet sich.";
    QTest::newRow("6 characters, sent as typed") << QStringList{admin, "Ä+&= %", "Ä+&= %"} << "";
}

// Two boxes online, the third refuses the console's login: the question names one offline
// system; after valid input the first box holds the new password, and so does its system's
// login from then on; the second box never answers its change, and it and its system keep the
// old one.
void TestLoginCommands::passwordChange() {
    QFETCH(QStringList, input);
    QFETCH(QString, error);
    QVERIFY(m_boxes.setFault("login-rc", "1", 11, 2));
    storeHosts({pinnedHost(m_boxes, 0), pinnedHost(m_boxes, 1), pinnedHost(m_boxes, 2)});
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QVERIFY2(waitSettled(w.get(), {true, true, false}), qPrintable(describe(w.get())));

    w->pollTimer->stop(); // no liveness check in between: the last requests stay the start's
    if (error.isEmpty())
        QVERIFY(m_boxes.setFault("no-reply", {}, 13, 1)); // box 1 never gets its change
    QList<QUrl> lastUrls;
    for (int box = 0; box < 2; ++box)
        lastUrls << w->connections[box]->connection->api()->lastUrl();
    lwMessageBox::setNextAnswer(1); // "OK" to the question
    if (!error.isEmpty())
        lwMessageBox::setNextAnswer(1);
    ModalAnswer<chPasswdForm> dialog(passwordAnswer(input, true));
    w->chgPasswd();
    QVERIFY(GuiDriver::commandsDone(w));
    QCOMPARE(dialog.opened(), 1);
    const auto asked = lwMessageBox::takeAnswered();
    QCOMPARE(asked.size(), error.isEmpty() ? 1 : 2);
    QCOMPARE(asked[0].header, QStringLiteral("Passwort"));
    QCOMPARE(asked[0].message, "1 Schloss ist nicht erreichbar. " + passwordQuestionTail);
    QCOMPARE(asked[0].icon, int(lwMessageBox::IconAlert));
    QCOMPARE(asked[0].buttons, int(lwMessageBox::ButtonsOkCancel));

    const QString admin = LockboxSim::adminPassword();
    if (!error.isEmpty()) {
        QCOMPARE(asked[1].header, QStringLiteral("Passwort"));
        QCOMPARE(asked[1].message, error);
        QCOMPARE(asked[1].icon, int(lwMessageBox::IconError));
        QCOMPARE(asked[1].buttons, int(lwMessageBox::ButtonsCancel));
        QCOMPARE(w->loginPassword, admin);
        // Nothing is on its way to a box either: a request is handed to its client's thread
        // before the command goes on, so none was sent when the clients' last requests are
        // still the ones of the start.
        for (int box = 0; box < 2; ++box)
            QCOMPARE(w->connections[box]->connection->api()->lastUrl(), lastUrls[box]);
        for (int box = 0; box < 3; ++box)
            QCOMPARE(adminPassword(m_boxes, box), admin);
        return;
    }
    const QString newPassword = input[1];
    QCOMPARE(w->loginPassword, newPassword);
    QTRY_COMPARE_WITH_TIMEOUT(adminPassword(m_boxes, 0), newPassword, Online);
    QCOMPARE(adminPassword(m_boxes, 2), admin); // offline: untouched
    // Box 1 never answered its change and did not carry it out: it keeps the old password.
    theLwConnection *changed = w->connections[0];
    theLwConnection *failed = w->connections[1];
    QTRY_COMPARE_WITH_TIMEOUT(changed->connection->status()->login().password, newPassword, Online);
    QCOMPARE(adminPassword(m_boxes, 1), admin);
    QCOMPARE(failed->connection->status()->login().password, admin);
    QVERIFY(m_boxes.clearFault());
    w->pollTimer->start();

    // Both boxes lose their sessions (as after a restart): each system logs in again by itself
    // with the password its box holds, and comes back online.
    QVERIFY(m_boxes.expireSessions(0));
    QVERIFY(m_boxes.expireSessions(1));
    changed->connection->api()->reconnect();
    failed->connection->api()->reconnect();
    QVERIFY2(waitSettled(w.get(), {true, true, false}), qPrintable(describe(w.get())));
    QCOMPARE(GuiDriver::rowOf(changed)->child(0)->text(0), QStringLiteral("Online: 4711"));
    QCOMPARE(GuiDriver::rowOf(failed)->child(0)->text(0), QStringLiteral("Online: 4711"));

    // "Aktualisieren" on the system whose change failed logs in with the old password, which
    // its box still holds.
    QVERIFY(m_boxes.expireSessions(1));
    select(w.get(), GuiDriver::rowOf(failed));
    w->contextReload();
    QVERIFY(GuiDriver::commandsDone(w));
    QVERIFY(GuiDriver::rowOf(failed)->isDisabled());
    QCOMPARE(failed->connection->status()->login().password, admin);
    QVERIFY2(waitSettled(w.get(), {true, true, false}), qPrintable(describe(w.get())));
    QCOMPARE(GuiDriver::rowOf(failed)->child(0)->text(0), QStringLiteral("Online: 4711"));
}

void TestLoginCommands::offlineSystems_data() {
    QTest::addColumn<int>("onlineBoxes");
    QTest::addColumn<int>("offlineHosts");
    QTest::addColumn<int>("answer");      // to the question, when one is asked
    QTest::addColumn<QString>("message"); // the one box shown before the password dialog
    QTest::addColumn<bool>("dialogOpens");
    const QString none = QStringLiteral("Es sind keine Schlössel online");
    QTest::newRow("empty list") << 0 << 0 << -1 << none << false;
    QTest::newRow("none online") << 0 << 2 << -1 << none << false;
    QTest::newRow("one offline, OK")
        << 1 << 1 << 1 << "1 Schloss ist nicht erreichbar. " + passwordQuestionTail << true;
    QTest::newRow("three offline, Abbrechen")
        << 1 << 3 << 0 << "Es sind 3 Schlösser nicht erreichbar. " + passwordQuestionTail << false;
    QTest::newRow("all online") << 2 << 0 << -1 << QString() << true;
}

void TestLoginCommands::offlineSystems() {
    QFETCH(int, onlineBoxes);
    QFETCH(int, offlineHosts);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(bool, dialogOpens);
    QStringList hosts;
    QList<bool> expect;
    for (int i = 0; i < onlineBoxes; ++i) {
        hosts << pinnedHost(m_boxes, i);
        expect << true;
    }
    for (int i = 0; i < offlineHosts; ++i) {
        hosts << deadHost();
        expect << false;
    }
    storeHosts(hosts);
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QVERIFY2(waitSettled(w.get(), expect), qPrintable(describe(w.get())));

    if (!message.isEmpty())
        lwMessageBox::setNextAnswer(answer >= 0 ? answer : 1);
    ModalAnswer<chPasswdForm> dialog(passwordAnswer({}, false));
    w->chgPasswd();
    QVERIFY(GuiDriver::commandsDone(w));
    const auto asked = lwMessageBox::takeAnswered();
    QCOMPARE(asked.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(asked[0].message, message);
        QCOMPARE(asked[0].icon,
                 int(answer >= 0 ? lwMessageBox::IconAlert : lwMessageBox::IconError));
        QCOMPARE(asked[0].buttons,
                 int(answer >= 0 ? lwMessageBox::ButtonsOkCancel : lwMessageBox::ButtonsCancel));
    }
    QCOMPARE(dialog.opened(), dialogOpens ? 1 : 0);
    QCOMPARE(w->loginPassword, LockboxSim::adminPassword());
}

void TestLoginCommands::loginAsOneSystem_data() {
    QTest::addColumn<qint64>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("status");
    QTest::newRow("other administrator") << qint64(5000) << "Zweit+Admin&1"
                                         << "Online: 5000";
    QTest::newRow("wrong password") << qint64(5000) << "Zweit+Admin&2"
                                    << "Falscher User / Passwort";
}

// "Anmelden als..." changes only the selected system; "Aktualisieren" keeps its credentials.
void TestLoginCommands::loginAsOneSystem() {
    QFETCH(qint64, user);
    QFETCH(QString, password);
    QFETCH(QString, status);
    storeHosts({pinnedHost(m_boxes, 0), pinnedHost(m_boxes, 1)});
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QVERIFY2(waitSettled(w.get(), {true, true}), qPrintable(describe(w.get())));
    theLwConnection *other = w->connections[0];
    theLwConnection *target = w->connections[1];
    const bool accepted = status.startsWith("Online");

    select(w.get(), GuiDriver::rowOf(target));
    answerLogin(user, password);
    w->contextAnotherPassword();
    QVERIFY(GuiDriver::commandsDone(w));
    QTRY_COMPARE_WITH_TIMEOUT(statusText(GuiDriver::rowOf(target)), status, Online);
    QVERIFY2(waitSettled(w.get(), {true, accepted}), qPrintable(describe(w.get())));
    QCOMPARE(GuiDriver::rowOf(target)->child(0)->text(0), status);
    QCOMPARE(target->connection->status()->login().userNumber, user);
    QCOMPARE(GuiDriver::rowOf(other)->child(0)->text(0), QStringLiteral("Online: 4711"));
    QCOMPARE(other->connection->status()->login().userNumber, LockboxSim::AdminId);
    QCOMPARE(w->loginUserNumber, LockboxSim::AdminId);
    QCOMPARE(w->loginPassword, LockboxSim::adminPassword());
    QCOMPARE(Configurations::instance().lastLoginId(), LockboxSim::AdminId);

    // "Aktualisieren" logs in again as the other user, with that user's password.
    select(w.get(), GuiDriver::rowOf(target));
    w->contextReload();
    QVERIFY(GuiDriver::commandsDone(w));
    QVERIFY(GuiDriver::rowOf(target)->isDisabled());
    const LwLoginData login = target->connection->status()->login();
    QCOMPARE(login.userNumber, user);
    QCOMPARE(login.password, password);
    QVERIFY2(waitSettled(w.get(), {true, accepted}), qPrintable(describe(w.get())));
    QCOMPARE(GuiDriver::rowOf(target)->child(0)->text(0), status);
}

// New login data apply to systems added afterwards; existing ones keep theirs.
void TestLoginCommands::newLoginDataForLaterSystems() {
    storeHosts({pinnedHost(m_boxes, 0)});
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QVERIFY2(waitSettled(w.get(), {true}), qPrintable(describe(w.get())));

    bool idLocked = false;
    QString shownId;
    whenModal<loginForm>([&](loginForm *form) {
        auto *id = form->findChild<QLineEdit *>("lineEditUserId");
        idLocked = !id->isEnabled();
        shownId = id->text();
        QTest::keyClicks(form->findChild<QLineEdit *>("lineEditPassword"), "Anderes+Wort");
        QTest::mouseClick(
            form->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok),
            Qt::LeftButton);
    });
    w->newLgInData();
    QVERIFY(idLocked);
    QCOMPARE(shownId, QStringLiteral("4711"));
    QCOMPARE(w->loginUserNumber, LockboxSim::AdminId);
    QCOMPARE(w->loginPassword, QStringLiteral("Anderes+Wort"));
    QCOMPARE(w->connections[0]->connection->status()->login().password,
             LockboxSim::adminPassword());

    // The existing system logs in again with its own data; a new one with the new data.
    QVERIFY(m_boxes.expireSessions(0));
    w->connections[0]->connection->api()->reconnect();
    w->addLockwarden(pinnedHost(m_boxes, 1));
    QVERIFY2(waitSettled(w.get(), {true, false}), qPrintable(describe(w.get())));
    QCOMPARE(GuiDriver::rowOf(w->connections[0])->child(0)->text(0),
             QStringLiteral("Online: 4711"));
    QCOMPARE(childTexts(GuiDriver::rowOf(w->connections[1])),
             QStringList{"Falscher User / Passwort"});
}

QTEST_MAIN(TestLoginCommands)
#include "tst_logincommands.moc"
