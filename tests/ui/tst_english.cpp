// The console in English: the real main window, offscreen, against a stand-in lock box on
// 127.0.0.1 over HTTPS, with the "language" setting "en" installed as main() installs it. The
// window with its menus and tree, both context menus, the settings table, the lock user page,
// every dialog and message box the window opens, the texts its commands put into message boxes
// and the export document show no German word of the console's own texts. Those words are taken
// from translations/lockwarden_en.ts: every word of a German source text that no English
// translation uses.
#include "AdminTestSupport.h"
#include "GuiDriver.h"

#include "LockboxSim.h"
#include "TestSupport.h"

#include "api/LwConstants.h"
#include "export/OverviewDocument.h"
#include "locks/CertificateDetails.h"
#include "locks/LockRowSnapshot.h"
#include "locks/LockwardenConnection.h"
#include "locks/MemberPage.h"
#include "locks/theLwConnection.h"
#include "settings/Configurations.h"
#include "settings/Language.h"
#include "ui/AuditNotice.h"
#include "ui/AuditViewer.h"
#include "ui/LockBusy.h"
#include "ui/LoginCommands.h"
#include "ui/RemoteRelease.h"
#include "ui/lwMessageBox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolBox>
#include <QToolButton>
#include <QXmlStreamReader>

using namespace GuiDriver;

namespace {

// The same guard bounds every poll that waits for a row of either lock system to be polled.
constexpr int Online = 30000; // guard for the box coming online over loopback

// wordsOf removes markup tags first, then returns each run of three or more letters, lowercased.
// For example "<b>Schloss</b> ab 12" gives ["schloss"]: the tags are stripped, and "ab" and "12"
// are too short or not letters.
QStringList wordsOf(QString text) {
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    QStringList words;
    static const QRegularExpression word(QStringLiteral("\\p{L}{3,}"));
    for (const QRegularExpressionMatch &m : word.globalMatch(text))
        words << m.captured().toLower();
    return words;
}

// Every word of a German source text of the English translation that none of the English
// texts uses: "schlossbenutzer", "abbrechen", "fernfreigabe", …
QSet<QString> germanWords() {
    // The path comes from LW_SOURCE_DIR. If the file cannot be opened the set is empty, and
    // initTestCase fails on the size check instead of letting every later check pass.
    QFile file(qEnvironmentVariable("LW_SOURCE_DIR") + "/translations/lockwarden_en.ts");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QSet<QString> german;
    QSet<QString> english;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        // Only start elements matter; each branch below reads its whole element text, which moves
        // the reader past that element.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"source") {
            // The source text is read with the default mode, which allows no child elements inside
            // the source element.
            for (const QString &w : wordsOf(xml.readElementText()))
                german.insert(w);
        } else if (xml.name() == u"translation" || xml.name() == u"numerusform") {
            // Plural translations keep their forms in numerusform children, so the translation is
            // read with IncludeChildElements to collect them too.
            for (const QString &w :
                 wordsOf(xml.readElementText(QXmlStreamReader::IncludeChildElements)))
                english.insert(w);
        }
    }
    // A word used in both a source and any translation is dropped. For example "online" in
    // "Online: %1" and its translation leaves the set, while "abbrechen", seen only in sources,
    // stays.
    return german - english;
}

// Texts a widget tree shows: titles, labels, buttons, tool tips, actions and menus, items of
// views and combo boxes, tree rows, text panes and the status bar.
QStringList shownTexts(QWidget *root) {
    QStringList texts;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        texts << w->windowTitle() << w->toolTip() << w->statusTip() << w->whatsThis();
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << shownText(label);
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        if (auto *group = qobject_cast<QGroupBox *>(w))
            texts << group->title();
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            texts << edit->placeholderText();
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        }
        if (auto *box = qobject_cast<QToolBox *>(w)) {
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i) << box->itemToolTip(i);
        }
        if (auto *menu = qobject_cast<QMenu *>(w))
            texts << menu->title();
        if (auto *pane = qobject_cast<QPlainTextEdit *>(w))
            texts << pane->toPlainText();
        if (auto *pane = qobject_cast<QTextEdit *>(w))
            texts << pane->toPlainText();
        if (auto *bar = qobject_cast<QStatusBar *>(w))
            texts << bar->currentMessage();
        // Tree widgets are walked breadth-first over every item, including collapsed children. The
        // else branch keeps other item views from being read twice.
        if (auto *tree = qobject_cast<QTreeWidget *>(w)) {
            QList<QTreeWidgetItem *> items;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                items << tree->topLevelItem(i);
            while (!items.isEmpty()) {
                QTreeWidgetItem *item = items.takeFirst();
                for (int c = 0; c < item->columnCount(); ++c)
                    texts << item->text(c) << item->toolTip(c);
                for (int i = 0; i < item->childCount(); ++i)
                    items << item->child(i);
            }
        } else if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
            const QAbstractItemModel *model = view->model();
            for (int c = 0; c < model->columnCount(); ++c)
                texts << model->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < model->rowCount(); ++r) {
                for (int c = 0; c < model->columnCount(); ++c)
                    texts << model->index(r, c).data().toString();
            }
        }
    }
    // findChildren is recursive, so this also collects the actions of every menu and tool button
    // under root.
    for (QAction *action : root->findChildren<QAction *>())
        texts << action->text() << action->toolTip() << action->statusTip();
    // Empty titles and tips add nothing and would only lengthen failure lists.
    texts.removeAll(QString());
    return texts;
}

// tableTexts flattens an export table row by row into the display text of each cell.
QStringList tableTexts(const InfoTable &table) {
    QStringList texts;
    for (const QList<InfoCell> &row : table.rows) {
        for (const InfoCell &cell : row)
            texts << cell.displayText();
    }
    return texts;
}

} // namespace

// The slots share one window, logged in once in initTestCase, and run in declaration order.
// languageMenu, the last slot, changes the stored language and then sets it back to "en".
class TestEnglish : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void loginDialog();
    void mainWindow();
    void settingsTable();
    void lockUserPage();
    void contextMenus_data();
    void contextMenus();
    void dialogs_data();
    void dialogs();
    void messageBoxes_data();
    void messageBoxes();
    void commandTexts();
    void exportDocument();
    void languageMenu();

private:
    // The German words among `texts`, each with the text it was found in.
    QStringList germanIn(const QStringList &texts) const;
    void select(QTreeWidgetItem *item);
    lwTreeWidgetItem *lockUserRow() const;

    LockboxSim m_sim;
    // Filled once from the .ts file in initTestCase and read by germanIn.
    QSet<QString> m_german;
    // The login dialog is gone after start-up, so its texts are captured while it is open.
    QStringList m_loginTexts;
    std::unique_ptr<lwStudioMainForm> m_window;
    // The tree row of connections[0], the lock system that is online; connections[1] is the
    // unreachable one.
    lwTreeWidgetItem *m_onlineRow = nullptr;
};

// Each hit is reported as word and text together, so a failure names both the word and where it
// was shown.
QStringList TestEnglish::germanIn(const QStringList &texts) const {
    QStringList found;
    for (const QString &text : texts) {
        // The language entry is named in both languages, so that either reader finds it.
        if (text == QLatin1String("Sprache / Language"))
            continue;
        for (const QString &w : wordsOf(text)) {
            if (m_german.contains(w))
                found << QStringLiteral("%1 in \"%2\"").arg(w, text);
        }
    }
    return found;
}

// The words and the language are settled before the window exists, so every widget is built with
// the English translation installed.
void TestEnglish::initTestCase() {
    LwTest::isolateSettings();
    m_german = germanWords();
    // The list holds the console's words, and none that English shares.
    QVERIFY(m_german.size() > 150);
    for (const char *w : {"schlossbenutzer", "abbrechen", "fernfreigabe", "einstellung"})
        QVERIFY2(m_german.contains(w), w);
    for (const char *w : {"login", "online", "code", "version"})
        QVERIFY2(!m_german.contains(w), w);

    // As main() does: the setting wins over a German system locale.
    Configurations::instance().setLanguage("en");
    const QString language =
        Language::choose(Configurations::instance().language(), QLocale("de_DE"));
    QCOMPARE(language, QString("en"));
    QVERIFY(Language::install(*qApp, language));

    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.arguments = {"--members", "3", "--seed", "5"};
    QVERIFY2(m_sim.start(options), qPrintable(m_sim.errorString()));
    QVERIFY(m_sim.configure({{"serverName", "Vault North"}}));
    // A lock user who needs a remote release on lock 1, so its menu offers both release entries.
    QVERIFY(m_sim.exec(0, "INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, ACTIVE, "
                          "PERSNUMBER, LOCKUSER, PASSWORD) VALUES "
                          "(951, 'Berger', 'Klara', '', 0, 1, 951, 12, 'x')"));
    QVERIFY(m_sim.exec(0, "INSERT INTO RIGHTS (MEMBERS_ID, RIGHTID) VALUES (951, 1), (951, 2), "
                          "(951, 10), (951, 203)"));

    // A second, offline lock system for the offline texts and questions.
    const QString dead = AdminTest::deadHost();
    // An empty host would mean no second lock system, and the offline texts and questions would
    // never appear.
    QVERIFY(!dead.isEmpty());
    AdminTest::storeHosts({AdminTest::pinnedHost(m_sim, 0), dead});

    // The start-up login: its texts are read before it is answered.
    whenModal<loginForm>([this](loginForm *form) {
        m_loginTexts = shownTexts(form);
        form->findChild<QLineEdit *>("lineEditUserId")
            ->setText(QString::number(LockboxSim::AdminId));
        form->findChild<QLineEdit *>("lineEditPassword")->setText(LockboxSim::adminPassword());
        QTest::mouseClick(
            form->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok),
            Qt::LeftButton);
    });
    m_window = std::make_unique<lwStudioMainForm>(qApp);
    QVERIFY(!m_window->startupCancelled());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Exactly two lock systems: the box and the unreachable host.
    QCOMPARE(m_window->connections.size(), 2);
    m_onlineRow = GuiDriver::rowOf(m_window->connections.at(0));
    // Both lock systems must have been polled, and the lock user row must exist, before any slot
    // selects rows or reads the status bar.
    QTRY_VERIFY_WITH_TIMEOUT(polled(m_onlineRow) && lockUserRow() != nullptr, Online);
    QTRY_VERIFY_WITH_TIMEOUT(polled(GuiDriver::rowOf(m_window->connections.at(1))), Online);
}

// Runs before every slot, so an unused answer from one slot never answers the next slot's box.
void TestEnglish::init() {
    lwMessageBox::clearAnswers();
}

void TestEnglish::cleanupTestCase() {
    lwMessageBox::clearAnswers();
    m_window.reset();
}

void TestEnglish::select(QTreeWidgetItem *item) {
    selectRow(m_window.get(), item);
}

// lockUserRow returns nullptr while no child row is named "Users". The wait in initTestCase polls
// on that.
lwTreeWidgetItem *TestEnglish::lockUserRow() const {
    // The group row is found by its English name.
    for (int i = 0; i < m_onlineRow->childCount(); ++i) {
        if (m_onlineRow->child(i)->text(0) == QStringLiteral("Users"))
            return findRow(m_onlineRow->child(i), "Berger, Klara (951)");
    }
    return nullptr;
}

void TestEnglish::loginDialog() {
    QVERIFY(m_loginTexts.contains("Password login"));
    QVERIFY(m_loginTexts.contains("Cancel"));
    const QStringList german = germanIn(m_loginTexts);
    QVERIFY2(german.isEmpty(), qPrintable(german.join('\n')));
}

void TestEnglish::mainWindow() {
    const QStringList texts = shownTexts(m_window.get());
    // Menus, dock buttons, tree rows and the fleet counts of the status bar.
    for (const char *text :
         {"File", "Load Device List", "Add Lockwarden", "Quit", "Sprache / Language",
          "Notifications", "Lockwarden lock systems", "Users", "Online: 4711"})
        QVERIFY2(texts.contains(text), text);
    // The counts follow the fleet's changes within a tenth of a second.
    QTRY_VERIFY(shownTexts(m_window.get())
                    .contains(QStringLiteral("2 lock systems · 1 online · 1 offline")));
    const QStringList german = germanIn(texts);
    QVERIFY2(german.isEmpty(), qPrintable(german.join('\n')));
}

// Selecting the lock system row fills the settings table. Only the name and value columns of its
// 30 rows are checked.
void TestEnglish::settingsTable() {
    select(m_onlineRow);
    const QAbstractItemModel *model = part<QTableView>(m_window.get(), "tableViewConfig")->model();
    QCOMPARE(model->rowCount(), 30);
    QStringList texts;
    for (int c = 0; c < model->columnCount(); ++c)
        texts << model->headerData(c, Qt::Horizontal).toString();
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, 0).data().toString() << model->index(r, 1).data().toString();
    for (const char *text : {"Setting", "Value", "Lock system name", "Vault North",
                             "Time delay lock 1", "Arming code", "State"})
        QVERIFY2(texts.contains(text), text);
    // Boolean settings are shown as Yes or No, so at least one of the two words must appear.
    QVERIFY(texts.contains("Yes") || texts.contains("No"));
    const QStringList german = germanIn(texts);
    QVERIFY2(german.isEmpty(), qPrintable(german.join('\n')));
}

void TestEnglish::lockUserPage() {
    select(lockUserRow());
    const QString page = part<QPlainTextEdit>(m_window.get(), "plainTextEditMember")->toPlainText();
    for (const char *text :
         {"ID number: 951", "Lock ID: 12", "Permissions lock 1:", "needs remote release"})
        QVERIFY2(page.contains(text), qPrintable(page));
    const QStringList german = germanIn({page});
    QVERIFY2(german.isEmpty(), qPrintable(german.join('\n')));
}

// QCOMPARE on the lists checks the menu entries, their order and their number.
void TestEnglish::contextMenus_data() {
    QTest::addColumn<bool>("lockUser");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("lock system row")
        << false
        << QStringList{"Open in browser", "Refresh", "Log in as...",
                       "Apply changes",   "Delete",  "Remote release of all lock users..."};
    QTest::newRow("lock user row") << true
                                   << QStringList{"Open in browser",
                                                  "Refresh",
                                                  "Log in as...",
                                                  "Apply changes",
                                                  "Delete",
                                                  "Remote release",
                                                  "Remote release on all lock systems",
                                                  "Show access..."};
}

void TestEnglish::contextMenus() {
    QFETCH(bool, lockUser);
    QFETCH(QStringList, entries);
    QTreeWidgetItem *item = lockUser ? lockUserRow() : m_onlineRow;
    select(item);
    QTreeWidget *tree = part<QTreeWidget>(m_window.get(), "mainTree");
    // Scrolling first keeps visualItemRect inside the viewport, so the menu opens on the intended
    // row.
    tree->scrollToItem(item);
    QStringList shown{"<none>"};
    QTimer timer;
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer.stop();
        shown.clear();
        for (QAction *a : menu->actions())
            shown << a->text();
        menu->close();
    });
    timer.start();
    m_window->treeContext(tree->visualItemRect(item).center());
    QCOMPARE(shown, entries);
}

// Each command is the object name of a tool button or, failing that, of an action.
void TestEnglish::dialogs_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::newRow("add lock system") << "toolButtonNewLw"
                                     << "Add new Lock Warden lock system";
    QTest::newRow("change login") << "toolButtonLgIn"
                                  << "Password login";
    QTest::newRow("standard permissions") << "toolButtonStdRights"
                                          << "Standard permissions";
    QTest::newRow("staff directory") << "actionOrvalis_System_laden"
                                     << "Orvalis";
    QTest::newRow("new password") << "actionNeues_Passwort"
                                  << "Change password";
    QTest::newRow("about") << "actionInfo"
                           << "About Lock Warden Studio";
}

void TestEnglish::dialogs() {
    QFETCH(QString, command);
    QFETCH(QString, title);
    // The new password first asks whether to go on with a lock system offline: yes.
    if (command == QLatin1String("actionNeues_Passwort"))
        lwMessageBox::setNextAnswer(1);
    QStringList texts;
    QString shownTitle;
    // Each dialog is read and then rejected, so no row of this slot changes any state.
    whenModal<QDialog>([&](QDialog *dialog) {
        texts = shownTexts(dialog);
        shownTitle = dialog->windowTitle();
        dialog->reject();
    });
    if (auto *button = m_window->findChild<QToolButton *>(command))
        button->click();
    else
        part<QAction>(m_window.get(), qPrintable(command))->trigger();
    // The modal handler may run after the click returns, so the texts are polled.
    QTRY_VERIFY(!texts.isEmpty());
    QCOMPARE(shownTitle, title);
    const QStringList german = germanIn(texts);
    QVERIFY2(german.isEmpty(), qPrintable(german.join('\n')));

    // The console's audit trail window is not modal.
    if (command == QLatin1String("actionInfo")) {
        part<QAction>(m_window.get(), "actionProtokoll_der_Konsole")->trigger();
        auto *viewer = m_window->findChild<AuditViewer *>();
        QVERIFY(viewer);
        QTRY_VERIFY(viewer->isVisible());
        const QStringList viewerTexts = shownTexts(viewer);
        QVERIFY(viewerTexts.contains("Console audit trail"));
        QVERIFY(viewerTexts.contains("All actions"));
        QVERIFY(viewerTexts.contains("Console login")); // an action to filter by
        const QStringList inViewer = germanIn(viewerTexts);
        // The viewer is closed before the check, so a failure does not leave it open.
        viewer->close();
        QVERIFY2(inViewer.isEmpty(), qPrintable(inViewer.join('\n')));
    }
}

void TestEnglish::messageBoxes_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("onLockUser");
    QTest::addColumn<QString>("message");
    QTest::newRow("delete all") << "deleteAll" << false << "Really remove all connections?";
    QTest::newRow("delete lock user")
        << "contextDeleteLw" << true << "Really delete the lock user?";
    QTest::newRow("remote release")
        << "contextDoKF" << true << "Release the lock user once for the lock system 'Vault North'?";
    QTest::newRow("remote release everywhere")
        << "contextDoKFAll" << true
        << "Attention: not all lock systems are online. Release the staff member on the others "
           "all the same?";
}

void TestEnglish::messageBoxes() {
    QFETCH(QString, command);
    QFETCH(bool, onLockUser);
    QFETCH(QString, message);
    select(onLockUser ? lockUserRow() : m_onlineRow);
    // Answer 0 says no, so the deletes and releases below change nothing.
    lwMessageBox::setNextAnswer(0); // no: nothing is changed
    // The commands are invoked by name, so each string in the data must be an invokable method of
    // lwStudioMainForm.
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), qPrintable(command)));
    QVERIFY(GuiDriver::commandsDone(m_window));
    const QList<lwMessageBox::Answered> answered = lwMessageBox::takeAnswered();
    // Exactly one box per command: a second box would mean a further question or an error.
    QCOMPARE(answered.size(), 1);
    QCOMPARE(answered.first().message, message);
    const QStringList german = germanIn({answered.first().header, answered.first().message});
    QVERIFY2(german.isEmpty(), qPrintable(german.join('\n')));
    // Both connections remain, so "no" also kept the deletes from running.
    QCOMPARE(m_window->connections.size(), 2);
}

// The text builders are called directly with chosen arguments, including counts of 1 and 3, so
// both singular and plural forms are checked.
void TestEnglish::commandTexts() {
    // Texts the commands and the tree put into message boxes, rows and the status bar in cases
    // this suite does not bring about with the stand-in.
    QStringList texts{
        LockBusy::busyText(),
        LockBusy::goneText(),
        RemoteRelease::failureText(RemoteRelease::LockInUse),
        RemoteRelease::failureText(5),
        LoginCommands::offlineQuestion(1),
        LoginCommands::offlineQuestion(3),
        LoginCommands::passwordError("secret", "wrong", "newpass", "newpass"),
        LoginCommands::passwordError("secret", "secret", "short", "short"),
        LoginCommands::passwordError("secret", "secret", "newpass", "other"),
        CertificateDetails::trustQuestion("127.0.0.1", 443, LockboxSim::certificate()),
        AuditNotice::headerText(),
        AuditNotice::failureText("disk full"),
        AuditNotice::statusText("disk full"),
        AuditNotice::recoveredText(3, 1),
        MemberPage::waitingFragment(),
    };
    // Each offline state of a row has its own text, and all six states are collected.
    for (int state : {LW_STATE_WRONG_LOGIN, LW_STATE_UPDATE_NEEDED, LW_STATE_NO_PERMISSION,
                      LW_STATE_DUAL_CONTROL, LW_STATE_CERT_UNTRUSTED, LW_STATE_TIMEOUT})
        texts << LockRowSnapshot::offlineText(state);
    // The plural form with 3 is compared exactly, beyond the word check.
    QCOMPARE(LoginCommands::offlineQuestion(3),
             QString("3 lock systems cannot be reached. Set the new password on the others all "
                     "the same?"));
    // With 1 the entry count uses the singular form "entry".
    QCOMPARE(AuditNotice::recoveredText(1, 0),
             QString("Console audit trail is written again, 1 entry added"));
    const QStringList german = germanIn(texts);
    QVERIFY2(german.isEmpty(), qPrintable(german.join('\n')));
}

// The snapshot is taken from the online connection only, so the tables hold its settings under
// English headers.
void TestEnglish::exportDocument() {
    // The export is written in the language of the user interface; the lock system's own texts
    // (its name) stay as they are.
    const QList<ExportLockSnapshot> systems{
        OverviewDocument::snapshot(*m_window->connections.at(0)->connection)};
    QStringList texts;
    for (const InfoTable &table : OverviewDocument::build(systems))
        texts << tableTexts(table);
    for (const char *text :
         {"Name", "Host", "Locks", "Setting", "Value", "Vault North", "Time delay lock 1"})
        QVERIFY2(texts.contains(text), text);
    const QStringList german = germanIn(texts);
    QVERIFY2(german.isEmpty(), qPrintable(german.join('\n')));
}

// The two actions act as a checkable pair: triggering one checks it and unchecks the other.
void TestEnglish::languageMenu() {
    // At the right end of the menu bar, named in both languages.
    QCOMPARE(part<QMenuBar>(m_window.get(), "menubar")->cornerWidget(Qt::TopRightCorner),
             part<QToolButton>(m_window.get(), "toolButtonSprache"));
    auto *german = part<QAction>(m_window.get(), "actionSpracheDeutsch");
    auto *english = part<QAction>(m_window.get(), "actionSpracheEnglish");
    QVERIFY(english->isChecked());
    QVERIFY(!german->isChecked());
    // Answer 1 closes the message that announces the change for the next start.
    lwMessageBox::setNextAnswer(1);
    german->trigger();
    // Stored for the next start, and the console says so, in the language shown now.
    QCOMPARE(Configurations::instance().language(), QString("de"));
    const QList<lwMessageBox::Answered> answered = lwMessageBox::takeAnswered();
    QCOMPARE(answered.size(), 1);
    QCOMPARE(answered.first().message,
             QString("The language changes the next time the console starts."));
    // The running console keeps "en"; only the stored setting changed.
    QCOMPARE(Language::current(), QString("en"));
    QVERIFY(german->isChecked());
    // "en" is stored again, so the setting ends as initTestCase set it.
    lwMessageBox::setNextAnswer(1);
    english->trigger();
    QCOMPARE(Configurations::instance().language(), QString("en"));
}

QTEST_MAIN(TestEnglish)
#include "tst_english.moc"
