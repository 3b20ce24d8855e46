// The real main window, offscreen, against stand-in lock boxes on 127.0.0.1 over HTTPS (the
// stand-in's certificate pinned as the administrator would): start-up, the lock tree with live
// status, the polling limits, layout, context menus, deletion, quitting and certificate trust.
#include "GuiDriver.h"

#include "LockboxSim.h"
#include "TestSupport.h"

#include "api/LwTcpApi.h"
#include "locks/LockFleet.h"
#include "locks/LockRowSnapshot.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "settings/Configurations.h"
#include "ui/dockToolBar.h"
#include "ui/lwMessageBox.h"
#include "util/Utils.h"

#include <QCollator>
#include <QDockWidget>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTcpServer>
#include <QToolBox>
#include <QToolButton>

using namespace GuiDriver;

#if defined(__SANITIZE_THREAD__)
// The stand-in boxes are started with QProcess while Qt's own threads run; the forked child
// only calls exec, which ThreadSanitizer's default would refuse.
extern "C" const char *__tsan_default_options() {
    return "die_after_fork=0";
}
#endif

namespace {

constexpr int Online = 30000; // guard for a fleet coming online over loopback

// A widget or action of the window by its object name.
bool sameIcon(const QIcon &icon, const QString &path) {
    return !icon.isNull() && icon.pixmap(16).toImage() == QIcon(path).pixmap(16).toImage();
}

QString hostOf(quint16 port) {
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

void storeHosts(const QStringList &hosts) {
    QSettings &s = Configurations::instance().settings();
    s.setValue("hostLength", int(hosts.size()));
    for (int i = 0; i < hosts.size(); ++i)
        s.setValue(QStringLiteral("hosts/host%1").arg(i), hosts[i]);
}

void pin(const LockboxSim &sim, int box) {
    Configurations::instance().setTrustedCertificate("127.0.0.1", sim.tlsPort(box),
                                                     LockboxSim::certificateSha256().toHex());
}

// Host specs of boxes [first, first + n) of a stand-in, pinned.
QStringList fleet(const LockboxSim &sim, int first, int n) {
    QStringList hosts;
    for (int i = first; i < first + n; ++i) {
        pin(sim, i);
        hosts << hostOf(sim.tlsPort(i));
    }
    return hosts;
}

QList<lwTreeWidgetItem *> lockRows(lwStudioMainForm *w) {
    QList<lwTreeWidgetItem *> rows;
    for (int i = 0; i < w->rootItem->childCount(); ++i)
        rows << row(w->rootItem->child(i));
    return rows;
}

bool allPolled(lwStudioMainForm *w, bool withUsers) {
    for (lwTreeWidgetItem *r : lockRows(w)) {
        if (!polled(r) || r->kind != lwTreeWidgetItem::KindLockOnline)
            return false;
        if (withUsers && !userGroup(r))
            return false;
    }
    return true;
}

// Opens the tree's context menu on `item` and returns the entries it offered ("<none>" when
// no menu opened).
QStringList contextMenuOn(lwStudioMainForm *w, QTreeWidgetItem *item) {
    QTreeWidget *tree = part<QTreeWidget>(w, "mainTree");
    tree->setCurrentItem(item);
    tree->scrollToItem(item);
    QStringList entries{"<none>"};
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer.stop();
        entries.clear();
        for (QAction *a : menu->actions())
            entries << a->text();
        menu->close();
    });
    timer.start();
    w->treeContext(tree->visualItemRect(item).center());
    return entries;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstStart();
    void cancelledLogin_data();
    void cancelledLogin();
    void storedStateRestored();
    void windowStructure();
    void hostsComeOnline();
    void tenSystemsAtMostSixWorkers();
    void oneWorkerPerSystem();
    void responsiveWhileTwentyComeOnline();
    void treePaintPacedDuringBurst();
    void resizeLayout_data();
    void resizeLayout();
    void contextMenu_data();
    void contextMenu();
    void deleteKeyOnLockUser();
    void quitting();
    void deleteAllKeepsStoredList();
    void certificateTrust();

private:
    LockboxSim m_fleet; // twenty boxes; box 0 carries the hand-made members below
};

void TestMainWindow::initTestCase() {
    LwTest::isolateSettings();
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.boxes = 20;
    options.arguments = {"--server-name", "Tresor", "--members", "12"};
    QVERIFY2(m_fleet.start(options), qPrintable(m_fleet.errorString()));
    const QStringList members = {
        "(901, 'Müller', '', '', 0, 1, 4711, 91, 'x')",
        "(902, 'Müller', 'Anna', '', 0, 1, 4711, 92, 'x')",
        "(903, 'Zimmermann', 'Inaktiv', '', 0, 0, 903, 93, 'x')",
        "(904, 'Öztürk', 'Ece', '', 0, 1, 904, 94, 'x')",    // right 10 on lock 2 only
        "(905, 'Fernandes', 'Rui', '', 0, 1, 905, 95, 'x')", // right 10 on lock 3 only
        "(906, 'Löschmann', 'Lena', '', 0, 1, 906, 96, 'x')",
    };
    for (const QString &m : members)
        QVERIFY(m_fleet.exec(0, "INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, "
                                "ACTIVE, PERSNUMBER, LOCKUSER, PASSWORD) VALUES " +
                                    m));
    QVERIFY(m_fleet.exec(0, "DELETE FROM RIGHTS WHERE MEMBERS_ID IN (901, 902, 904, 905, 906)"));
    QVERIFY(m_fleet.exec(0, "INSERT INTO RIGHTS (MEMBERS_ID, RIGHTID) VALUES (901, 2), (902, 3), "
                            "(904, 2), (904, 110), (905, 210), (906, 2)"));
    QVERIFY(m_fleet.exec(0, "INSERT INTO CONTROLLER (USERID) VALUES (902)"));
}

void TestMainWindow::init() {
    Configurations::instance().settings().clear();
    lwMessageBox::clearAnswers();
    Utils::setTimeScale(1.0);
}

void TestMainWindow::cleanup() {
    QCOMPARE(lwMessageBox::pendingAnswers(), 0); // every expected question was asked
    lwMessageBox::clearAnswers();
    m_fleet.clearFault();
    Utils::setTimeScale(1.0);
}

void TestMainWindow::firstStart() {
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QVERIFY(!w->startupCancelled());
    QCOMPARE(w->windowTitle(), QStringLiteral("Lockwarden Studio Version 0.8"));
    QCOMPARE(part<QTreeWidget>(w.get(), "mainTree")->topLevelItemCount(), 1);
    QCOMPARE(w->rootItem->text(0), QStringLiteral("Lockwarden Schlösser"));
    QVERIFY(sameIcon(w->rootItem->icon(0), ":/safe.png"));
    QCOMPARE(w->rootItem->kind, int(lwTreeWidgetItem::KindRoot));
    QCOMPARE(w->rootItem->childCount(), 0);
    QVERIFY(w->connections.isEmpty());
    QCOMPARE(w->size(), QSize(600, 648));
    QCOMPARE(w->loginUserNumber, LockboxSim::AdminId);
    QCOMPARE(w->loginPassword, LockboxSim::adminPassword());
    // The start-up login remembers the user number.
    QCOMPARE(Configurations::instance().lastLoginId(), LockboxSim::AdminId);
    QCOMPARE(w->runningWorkers.load(), 0);
    QVERIFY(!w->listChanged && !w->distributing && !w->closeRefused);
}

void TestMainWindow::cancelledLogin_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("Abbrechen") << int(LoginAnswer::Cancel);
    QTest::newRow("Escape") << int(LoginAnswer::Escape);
}

void TestMainWindow::cancelledLogin() {
    QFETCH(int, answer);
    storeHosts({hostOf(m_fleet.tlsPort(0))});
    answerLogin(1, "egal", LoginAnswer(answer));
    lwStudioMainForm w(qApp);
    QVERIFY(w.startupCancelled());
    QVERIFY(!w.isVisible());
    QVERIFY(w.connections.isEmpty()); // no lock list loaded
    QVERIFY(w.pollTimer == nullptr);
    QCOMPARE(Configurations::instance().hostList().size(), 1);
    QCOMPARE(Configurations::instance().lastLoginId(), qint64(0));
}

void TestMainWindow::storedStateRestored() {
    Configurations::instance().setListName("Zentrale Nord");
    Configurations::instance().saveWindowSize(900, 500);
    // Only loopback hosts: nobody listens on these ports.
    QSettings &s = Configurations::instance().settings();
    s.setValue("hostLength", 4);
    s.setValue("hosts/host0", "127.0.0.1:443");
    s.setValue("hosts/host1", "127.0.0.1:abc");
    s.setValue("hosts/host3", "127.0.0.1:1");
    auto w = openWindow(1, "x");
    QVERIFY(w);
    QCOMPARE(w->rootItem->text(0), QStringLiteral("Zentrale Nord"));
    QCOMPARE(w->size(), QSize(900, 500));
    QCOMPARE(w->connections.size(), 4);
    QCOMPARE(childTexts(w->rootItem),
             QStringList({"127.0.0.1", "127.0.0.1", "", "127.0.0.1"})); // port never shown
    for (lwTreeWidgetItem *r : lockRows(w.get()))
        QCOMPARE(r->kind, int(lwTreeWidgetItem::KindLockNew));
    // Rewritten in normal form.
    QCOMPARE(Configurations::instance().hostList(),
             QStringList({"127.0.0.1", "127.0.0.1:0", "", "127.0.0.1:1"}));
    // Nothing answers: every system ends offline, keeping its host as text.
    const QList<lwTreeWidgetItem *> rows = lockRows(w.get());
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(rows.begin(), rows.end(), polled), Online);
    for (lwTreeWidgetItem *r : rows) {
        QCOMPARE(childTexts(r), QStringList({"Offline"}));
        QVERIFY(sameIcon(r->icon(0), ":/error.png"));
        QCOMPARE(r->kind, int(lwTreeWidgetItem::KindLockNew));
    }
}

void TestMainWindow::windowStructure() {
    auto w = openWindow(1, "x");
    QVERIFY(w);
    QCOMPARE(w->minimumSize(), QSize(600, 350));
    QCOMPARE(part<QToolBox>(w.get(), "toolBox")->currentIndex(), 0);
    QCOMPARE(part<QToolBox>(w.get(), "toolBox")->itemText(0),
             QStringLiteral("Schloss Konfiguration"));
    QCOMPARE(part<QToolBox>(w.get(), "toolBox")->itemText(1), QStringLiteral("Benutzer"));
    QVERIFY(part<QPlainTextEdit>(w.get(), "plainTextEditMember")->isReadOnly());
    QCOMPARE(part<QTreeWidget>(w.get(), "mainTree")->contextMenuPolicy(), Qt::CustomContextMenu);
    QVERIFY(part<QTreeWidget>(w.get(), "mainTree")->isHeaderHidden());
    for (QDockWidget *dock : {part<QDockWidget>(w.get(), "fileDockWidget"),
                              part<QDockWidget>(w.get(), "confDockWidget")}) {
        QVERIFY(qobject_cast<dockToolBar *>(dock->titleBarWidget()));
        QVERIFY(dock->titleBarWidget()->isVisible());
        QCOMPARE(w->dockWidgetArea(dock), Qt::TopDockWidgetArea);
    }
    const struct {
        const char *name;
        int x;
        const char *tip;
        bool enabled;
    } buttons[] = {
        {"toolButtonLgIn", 10, "Login ändern", true},
        {"toolButtonNewLw", 42, "Lockwarden hinzufügen", true},
        {"toolButtonLoad", 74, "Geräteliste laden", true},
        {"toolButtonSave", 106, "Geräteliste speichern", true},
        {"toolButtonDelete", 138, "Geräteliste löschen", true},
        {"toolButtonStdRights", 170, "Schloss Berechtigungen zuweisen", true},
        {"toolButtonUnify", 202, "Geräteliste aktualisieren", true},
        {"toolButtonLwPdf", 234, "Export (Dokumentation) der Einstellungen und Berechtigungen",
         true},
        {"toolButtonConfiguration", 10, "Schlosseinstellungen", false},
        {"toolButtonMembers", 42, "Schlossbenutzer bearbeiten", false},
        {"toolButtonCalendar", 74, "Wochenprogramme verwalten", false},
        {"toolButtonLog", 106, "Protokoll einsehen", false},
    };
    for (const auto &b : buttons) {
        auto *button = w->findChild<QToolButton *>(b.name);
        QVERIFY2(button, b.name);
        QCOMPARE(button->geometry(), QRect(b.x, 4, 32, 32));
        QCOMPARE(button->toolTip(), QString::fromUtf8(b.tip));
        QCOMPARE(button->isEnabled(), b.enabled);
        QVERIFY(button->autoRaise());
    }
    QStringList menus;
    for (QAction *menu : part<QMenuBar>(w.get(), "menubar")->actions())
        menus << menu->text();
    QCOMPARE(menus, QStringList({"Datei", "Login", "Browser", "?"}));
    // Each menu holds exactly its actions, in order, without separators.
    const struct {
        const char *menu;
        QStringList entries;
    } menuEntries[] = {
        {"menuDatei",
         {"actionLockwarden_hinzuf_en Lockwarden hinzufügen", "actionListe_Laden Geräteliste Laden",
          "actionListe_Speichern Geräteliste Speichern",
          "actionOrvalis_System_laden Orvalis System laden",
          "actionBerechtigungsbericht Berechtigungsbericht",
          "actionSollZustand Soll-Zustand abgleichen...",
          "actionBerechtigungspruefung Berechtigungsprüfung...", "actionBeenden Beenden"}},
        {"menuLogin", {"actionLogin_ndern Login ändern", "actionNeues_Passwort neues Passwort"}},
        // "?": the about box, then the console's own settings beyond the window description.
        {"menu",
         {"actionProtokoll_der_Konsole Protokoll der Konsole...", "actionInfo Info",
          "actionBenachrichtigungen Benachrichtigungen", "actionVierAugen Vier-Augen-Prinzip..."}},
    };
    for (const auto &m : menuEntries) {
        QStringList shown;
        for (QAction *a : part<QMenu>(w.get(), m.menu)->actions())
            shown << (a->isSeparator() ? QStringLiteral("<separator>")
                                       : a->objectName() + ' ' + a->text());
        QCOMPARE(shown, m.entries);
    }
    QVERIFY(sameIcon(part<QAction>(w.get(), "actionOrvalis_System_laden")->icon(),
                     ":/Groups-Meeting-Dark.png"));
    for (QAction *a : part<QMenu>(w.get(), "menuBrowser")->actions())
        QVERIFY(!a->isEnabled());
    QVERIFY(part<QAction>(w.get(), "actionInfo")->isEnabled());
}

void TestMainWindow::hostsComeOnline() {
    LockboxSim faulty;
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.boxes = 3;
    QVERIFY2(faulty.start(options), qPrintable(faulty.errorString()));
    QVERIFY(faulty.setFault("login-rc", "1", -1, 0));
    QVERIFY(faulty.configure({{"dualControl", "1"}}, 1));
    QVERIFY(faulty.configure({{"apiVersion", "2.1"}}, 2));
    QTcpServer closed; // a port nobody answers on
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 deadPort = closed.serverPort();
    closed.close();

    QStringList hosts = fleet(m_fleet, 0, 1) + fleet(faulty, 0, 3);
    Configurations::instance().setTrustedCertificate("127.0.0.1", deadPort, "00");
    hosts << hostOf(deadPort);
    storeHosts(hosts);
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    const QList<lwTreeWidgetItem *> rows = lockRows(w.get());
    QCOMPARE(rows.size(), 5);
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(rows.begin(), rows.end(), polled), Online);
    QTRY_VERIFY_WITH_TIMEOUT(userGroup(rows[0]) != nullptr, Online);

    // Online: server name, green "Online: <user>", the active users sorted.
    lwTreeWidgetItem *online = rows[0];
    QCOMPARE(online->text(0), QStringLiteral("Tresor"));
    QCOMPARE(online->kind, int(lwTreeWidgetItem::KindLockOnline));
    QVERIFY(sameIcon(online->icon(0), ":/ok.png"));
    QCOMPARE(online->child(0)->text(0), QStringLiteral("Online: 4711"));
    QCOMPARE(online->child(0)->foreground(0).color(), QColor(0, 128, 0));
    QTreeWidgetItem *group = userGroup(online);
    QCOMPARE(online->indexOfChild(group), 1);
    QVERIFY(group->isExpanded());
    const QStringList users = childTexts(group);
    QStringList expected;
    for (const QVariantList &m : m_fleet.query(
             0, "SELECT LASTNAME, FIRSTNAME, PERSNUMBER FROM MEMBERS WHERE ACTIVE <> 0")) {
        expected << (m[1].toString().isEmpty()
                         ? QStringLiteral("%1 (%2)").arg(m[0].toString(), m[2].toString())
                         : QStringLiteral("%1, %2 (%3)")
                               .arg(m[0].toString(), m[1].toString(), m[2].toString()));
    }
    QCOMPARE(QSet<QString>(users.begin(), users.end()),
             QSet<QString>(expected.begin(), expected.end()));
    QCOMPARE(users.size(), expected.size());
    const QCollator german(QLocale(QLocale::German, QLocale::Germany));
    for (int i = 1; i < users.size(); ++i)
        QVERIFY2(german.compare(users[i - 1], users[i]) <= 0, qPrintable(users[i]));
    QVERIFY(users.contains("Müller (4711)"));
    QVERIFY(users.contains("Müller, Anna (4711)"));
    QVERIFY(!users.contains("Zimmermann, Inaktiv (903)"));
    QCOMPARE(findRow(group, "Müller, Anna (4711)")->foreground(0).color(), QColor(128, 0, 0));
    QVERIFY(sameIcon(findRow(group, "Fernandes, Rui (905)")->icon(0), ":/time.png"));
    QVERIFY(sameIcon(findRow(group, "Öztürk, Ece (904)")->icon(0), ":/time.png"));
    QVERIFY(findRow(group, "Müller (4711)")->icon(0).isNull());

    // Offline rows keep the host and show the reason in dark red.
    const QStringList reasons = {"Falscher User / Passwort", "4-Augen-Konfiguration aktiv!",
                                 "bitte Software aktualisieren", "Offline"};
    for (int i = 1; i < 5; ++i) {
        QCOMPARE(rows[i]->text(0), QStringLiteral("127.0.0.1"));
        QCOMPARE(rows[i]->kind, int(lwTreeWidgetItem::KindLockNew));
        QVERIFY(sameIcon(rows[i]->icon(0), ":/error.png"));
        QCOMPARE(childTexts(rows[i]), QStringList{reasons[i - 1]});
        QCOMPARE(rows[i]->child(0)->foreground(0).color(), QColor(128, 0, 0));
    }
}

void TestMainWindow::tenSystemsAtMostSixWorkers() {
    storeHosts(fleet(m_fleet, 0, 10));
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(allPolled(w.get(), true), Online);
    QTRY_COMPARE(w->runningWorkers.load(), 0);

    // Drive the scheduler by hand; member reads are slowed so the workers overlap.
    w->pollTimer->stop();
    QVERIFY(m_fleet.setFault("slow", "300", 8));
    for (theLwConnection *record : w->connections) {
        w->clearChildren(GuiDriver::rowOf(record));
        record->connection->invalidateMembers();
        record->connection->status()->changed = true;
    }
    w->update();
    QCOMPARE(w->runningWorkers.load(), 6);
    int waiting = 0;
    for (theLwConnection *record : w->connections) {
        waiting += record->connection->status()->changed ? 1 : 0;
        QCOMPARE(GuiDriver::rowOf(record)->isDisabled(),
                 record->connection->status()->updating.load());
    }
    QCOMPARE(waiting, 4);
    w->update(); // full: nothing more starts
    QCOMPARE(w->runningWorkers.load(), 6);

    // As each of the six ends, a waiting one starts at once: the four need no further tick.
    QTRY_COMPARE_WITH_TIMEOUT(w->runningWorkers.load(), 0, Online);
    QVERIFY(allPolled(w.get(), true));
    QCOMPARE(w->fleet->workerStats().peak, 6);
    QCOMPARE(w->fleet->workerStats().overlaps, 0);
}

void TestMainWindow::oneWorkerPerSystem() {
    storeHosts(fleet(m_fleet, 0, 1));
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(allPolled(w.get(), true), Online);
    QTRY_COMPARE(w->runningWorkers.load(), 0);
    w->pollTimer->stop();
    QVERIFY(m_fleet.setFault("slow", "300", 8, 0));

    theLwConnection *record = w->connections.first();
    LwLockStatus *status = record->connection->status();
    const int before = m_fleet.requestCount(0);
    const int runsBefore = w->fleet->workerStats().runs;
    record->connection->invalidateMembers();
    status->changed = true;
    w->update();
    QCOMPARE(w->runningWorkers.load(), 1);
    // A change while its worker runs never starts a second one for the same system ...
    status->changed = true;
    w->update();
    w->update();
    QCOMPARE(w->runningWorkers.load(), 1);
    QCOMPARE(w->fleet->workerStats().runs, runsBefore);
    // ... but the system is read once more as soon as that worker ends, without a tick.
    QTRY_COMPARE_WITH_TIMEOUT(w->fleet->workerStats().runs, runsBefore + 2, Online);
    QTRY_COMPARE_WITH_TIMEOUT(w->runningWorkers.load(), 0, Online);
    QVERIFY(m_fleet.requestCount(0) > before); // the members were read again
    QVERIFY(!status->changed);
    QCOMPARE(w->fleet->workerStats().overlaps, 0);
}

void TestMainWindow::responsiveWhileTwentyComeOnline() {
    // Member reads go unanswered, so every worker hangs in its read until the client's time
    // limit (scaled down here). Meanwhile the GUI thread must go on serving the user.
    Utils::setTimeScale(0.05);
    QVERIFY(m_fleet.setFault("no-reply", QString(), 8));
    storeHosts(fleet(m_fleet, 0, 20));
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QTRY_COMPARE_WITH_TIMEOUT(w->runningWorkers.load(), 6, Online);

    // Six workers are blocked; the window still reacts. The row picked is one no worker reads
    // (a row being read is greyed and cannot be selected).
    const QList<lwTreeWidgetItem *> rows = lockRows(w.get());
    qsizetype picked = rows.size() - 1;
    while (picked > 0 && rows.at(picked)->isDisabled())
        --picked;
    lwTreeWidgetItem *someRow = rows.at(picked);
    QVERIFY(!someRow->isDisabled());
    part<QTreeWidget>(w.get(), "mainTree")->setCurrentItem(someRow);
    QCOMPARE(w->selectedItem, someRow);
    QCOMPARE(w->selectedConnection, w->connections.at(picked));
    w->resize(1000, 600);
    QTRY_COMPARE(part<QTreeWidget>(w.get(), "mainTree")->width(), 456);
    lwMessageBox::setNextAnswer(0);
    w->deleteAll();
    QCOMPARE(w->connections.size(), 20);
    bool ticked = false;
    QTimer::singleShot(0, w.get(), [&] { ticked = true; });
    QTRY_VERIFY(ticked);
    QCOMPARE(w->runningWorkers.load(), 6);

    // Let the boxes answer again: every system comes online with its users.
    QVERIFY(m_fleet.clearFault());
    QTRY_VERIFY_WITH_TIMEOUT(w->runningWorkers.load() == 0 && allPolled(w.get(), false),
                             Online * 2);
    for (theLwConnection *record : w->connections) {
        record->connection->invalidateMembers();
        record->connection->status()->changed = true;
    }
    QTRY_VERIFY_WITH_TIMEOUT(allPolled(w.get(), true), Online * 2);
    QVERIFY(w->fleet->workerStats().peak <= 6);
    QCOMPARE(w->fleet->workerStats().overlaps, 0);
}

// A burst of rebuilt lock systems changes the rows at once but paints the tree at most every
// 40 ms, and the last change is painted; a hold on the tree's painting by someone else (a
// search filtering the rows) is left as it is.
void TestMainWindow::treePaintPacedDuringBurst() {
    storeHosts(fleet(m_fleet, 0, 2));
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(allPolled(w.get(), true), Online);
    w->pollTimer->stop();
    QTRY_COMPARE(w->runningWorkers.load(), 0);
    auto *tree = part<QTreeWidget>(w.get(), "mainTree");
    QTRY_VERIFY(tree->updatesEnabled());

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter;
    tree->viewport()->installEventFilter(&counter);
    theLwConnection *record = w->connections.at(0);
    const LockRowSnapshot snap = LockRowSnapshot::build(record->connection->status()->values(),
                                                        record->connection->members());
    QVERIFY(snap.online);

    // Whatever was due is painted before the count starts.
    QTRY_VERIFY(!w->treePaintHeld());
    QCoreApplication::processEvents();
    counter.paints = 0;
    int paintsBeforeLast = 0;
    constexpr int rebuilds = 30;
    for (int i = 0; i < rebuilds; ++i) {
        paintsBeforeLast = counter.paints;
        emit w->fleet->systemRead(record, snap);
        QCoreApplication::processEvents();
    }
    // Unpaced, every rebuild is painted (30 paints); paced, the rebuilds that follow one another
    // within the interval share a paint. How many that are is the benchmarks' business.
    QVERIFY2(counter.paints < rebuilds, qPrintable(QString::number(counter.paints)));
    QCOMPARE(userGroup(GuiDriver::rowOf(record))->childCount(), snap.users.size());
    QTRY_VERIFY(tree->updatesEnabled());
    QTRY_VERIFY(counter.paints > paintsBeforeLast); // the last change is shown

    // Painting held back by someone else stays held back: the rebuild takes nothing over that
    // would let it through later, and nothing it posted does.
    tree->setUpdatesEnabled(false);
    emit w->fleet->systemRead(record, snap);
    QVERIFY(!w->treePaintHeld());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(!tree->updatesEnabled());
    tree->setUpdatesEnabled(true);
    tree->viewport()->removeEventFilter(&counter);
}

void TestMainWindow::resizeLayout_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("smallest, 600 x 350") << QSize(600, 350);
    QTest::newRow("1000 x 648") << QSize(1000, 648);
    QTest::newRow("wide, 1800 x 800") << QSize(1800, 800);
}

// What a user sees at each size: the tree on the left and the detail pane on the right side by
// side without overlapping, both from the same top to the same bottom, together filling the
// window's width, and the pane's pages inside the pane.
void TestMainWindow::resizeLayout() {
    QFETCH(QSize, size);
    auto w = openWindow(1, "x");
    QVERIFY(w);
    w->resize(size);
    QTRY_COMPARE(w->size(), size);
    // In the window's own coordinates.
    const auto placed = [&w](const QWidget *widget) {
        return QRect(widget->mapTo(w.get(), QPoint(0, 0)), widget->size());
    };
    const QRect tree = placed(part<QTreeWidget>(w.get(), "mainTree"));
    const QRect pane = placed(part<QToolBox>(w.get(), "toolBox"));
    const QRect status = placed(w->statusBar());
    QVERIFY(w->rect().contains(tree));
    QVERIFY(w->rect().contains(pane));
    QVERIFY2(tree.right() < pane.left(), "the tree and the detail pane overlap");
    QCOMPARE(tree.left(), 0);
    QCOMPARE(tree.top(), pane.top());
    QCOMPARE(tree.bottom(), pane.bottom());
    // Filled: no more than a margin left beside them and between them, and down to the status
    // bar.
    QVERIFY(size.width() - pane.right() <= 20);
    QVERIFY(pane.left() - tree.right() <= 20);
    QVERIFY(qAbs(status.top() - tree.bottom()) <= 10);
    for (const char *page : {"tableViewConfig", "plainTextEditMember"}) {
        const QWidget *inside = part<QWidget>(w.get(), page);
        QVERIFY2(inside->width() <= pane.width() && inside->height() < pane.height(), page);
    }
    // The line under the tool bar spans the window.
    QCOMPARE(part<QFrame>(w.get(), "line")->width(), size.width());
}

void TestMainWindow::contextMenu_data() {
    QTest::addColumn<QString>("rowText"); // "" for the lock system row, "<root>" for the root
    QTest::addColumn<QStringList>("entries");
    const QStringList five = {"Im Browser öffnen", "Aktualisieren", "Anmelden als...",
                              "Änderungen übernehmen", "Löschen"};
    const QStringList seven =
        five + QStringList{"Fernfreigabe", "Fernfreigabe bei allen Schlössern"};
    // A lock user's menu ends with the access overview of the person.
    const QStringList access{"Zugriffe anzeigen..."};
    QTest::newRow("user without right 10") << "Müller, Anna (4711)" << five + access;
    QTest::newRow("right 10 on lock 2 only") << "Öztürk, Ece (904)" << seven + access;
    QTest::newRow("right 10 on lock 3 only") << "Fernandes, Rui (905)" << seven + access;
    // An online lock system's own row offers the release of all its lock users who need one.
    QTest::newRow("lock system row")
        << "" << five + QStringList{"Fernfreigabe aller Schlossbenutzer..."};
    QTest::newRow("status row") << "Online: 4711" << five;
    QTest::newRow("root row") << "<root>" << QStringList{"<none>"};
}

void TestMainWindow::contextMenu() {
    QFETCH(QString, rowText);
    storeHosts(fleet(m_fleet, 0, 1));
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(allPolled(w.get(), true), Online);
    QTreeWidgetItem *item = rowText == "<root>" ? w->rootItem
                            : rowText.isEmpty() ? w->rootItem->child(0)
                                                : findRow(w->rootItem, rowText);
    QVERIFY(item);
    QTEST(contextMenuOn(w.get(), item), "entries");
}

void TestMainWindow::deleteKeyOnLockUser() {
    storeHosts(fleet(m_fleet, 0, 1));
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(allPolled(w.get(), true), Online);
    const QString text = "Löschmann, Lena (906)";
    part<QTreeWidget>(w.get(), "mainTree")->setFocus();
    part<QTreeWidget>(w.get(), "mainTree")->setCurrentItem(findRow(w->rootItem, text));

    // "Abbrechen": nothing reaches the lock.
    lwMessageBox::setNextAnswer(0);
    QTest::keyRelease(part<QTreeWidget>(w.get(), "mainTree"), Qt::Key_Delete);
    QVERIFY(GuiDriver::commandsDone(w));
    auto asked = lwMessageBox::takeAnswered();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].header, QStringLiteral("Löschmann, Lena"));
    QCOMPARE(asked[0].message,
             QStringLiteral("Soll der Schlossbenutzer wirklich gelöscht werden?"));
    QCOMPARE(asked[0].icon, int(lwMessageBox::IconQuestion));
    QCOMPARE(asked[0].buttons, int(lwMessageBox::ButtonsOkCancel));
    QCOMPARE(m_fleet.value(0, "SELECT ACTIVE FROM MEMBERS WHERE ID = 906").toInt(), 1);

    // "OK": the user is deactivated on the lock and disappears with the next poll.
    lwMessageBox::setNextAnswer(1);
    QTest::keyRelease(part<QTreeWidget>(w.get(), "mainTree"), Qt::Key_Delete);
    QVERIFY(GuiDriver::commandsDone(w));
    QCOMPARE(lwMessageBox::takeAnswered().size(), 1);
    QCOMPARE(m_fleet.value(0, "SELECT ACTIVE FROM MEMBERS WHERE ID = 906").toInt(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(polled(GuiDriver::rowOf(w->connections.first())) &&
                                 userGroup(GuiDriver::rowOf(w->connections.first())) &&
                                 !findRow(w->rootItem, text),
                             Online);
    QCOMPARE(GuiDriver::rowOf(w->connections.first())->text(0), QStringLiteral("Tresor"));
    QVERIFY(m_fleet.exec(0, "UPDATE MEMBERS SET ACTIVE = 1 WHERE ID = 906"));
}

void TestMainWindow::quitting() {
    auto w = openWindow(1, "x");
    QVERIFY(w);
    w->resize(777, 555);
    QTRY_COMPARE(w->size(), QSize(777, 555));

    // Distribution still running, "Nein": the window stays.
    w->distributing = true;
    lwMessageBox::setNextAnswer(0);
    QVERIFY(!w->close());
    QVERIFY(w->closeRefused);
    QVERIFY(w->isEnabled());
    auto asked = lwMessageBox::takeAnswered();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].message,
             QStringLiteral("Ein User wird noch global gespeichert. Trotzdem beenden?"));
    QCOMPARE(asked[0].icon, int(lwMessageBox::IconWorking));
    QCOMPARE(Configurations::instance().windowSize(), QSize(0, 0));

    // Unsaved list, "Nein": quits without saving, storing the window size.
    w->distributing = false;
    w->closeRefused = false;
    w->listChanged = true;
    lwMessageBox::setNextAnswer(0);
    QVERIFY(w->close());
    asked = lwMessageBox::takeAnswered();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].header, QStringLiteral("Beenden"));
    QCOMPARE(asked[0].message, QStringLiteral("Die Lockwarden Liste wurde verändert. Soll die "
                                              "Liste gespeichert werden?"));
    QCOMPARE(asked[0].buttons, int(lwMessageBox::ButtonsYesNo));
    QCOMPARE(Configurations::instance().windowSize(), QSize(777, 555));
}

void TestMainWindow::deleteAllKeepsStoredList() {
    const QStringList hosts = fleet(m_fleet, 0, 2);
    storeHosts(hosts);
    {
        auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
        QVERIFY(w);
        lwMessageBox::setNextAnswer(0);
        w->deleteAll();
        QCOMPARE(w->rootItem->childCount(), 2);
        lwMessageBox::setNextAnswer(1);
        w->deleteAll();
        const auto asked = lwMessageBox::takeAnswered();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].message,
                 QStringLiteral("Sollen wirklich alle Verbindungen entfernt werden?"));
        QCOMPARE(w->rootItem->childCount(), 0);
        QVERIFY(w->connections.isEmpty());
        QVERIFY(w->selectedConnection == nullptr);
        QVERIFY(!w->listChanged);
        QCOMPARE(part<QTreeWidget>(w.get(), "mainTree")->topLevelItemCount(), 1);
        // Removed systems no longer take part in polling: three ticks of the poll start no
        // worker, and their records are freed.
        int started = 0;
        QObject listening; // ends before `started`
        connect(w->fleet, &LockFleet::pollStarted, &listening, [&started] { ++started; });
        QSignalSpy ticks(w->pollTimer, &QTimer::timeout);
        QTRY_VERIFY(ticks.size() >= 3);
        QCOMPARE(started, 0);
        QCOMPARE(w->runningWorkers.load(), 0);
        QCOMPARE(w->fleet->retiredCount(), 0);
    }
    QCOMPARE(Configurations::instance().hostList(), hosts);
    auto again = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(again);
    QCOMPARE(again->rootItem->childCount(), 2);
}

void TestMainWindow::certificateTrust() {
    const quint16 port = m_fleet.tlsPort(7);
    storeHosts({hostOf(port)}); // no pin stored
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(w);
    lwTreeWidgetItem *lockRow = GuiDriver::rowOf(w->connections.first());
    QTRY_VERIFY_WITH_TIMEOUT(polled(lockRow), Online);
    QCOMPARE(childTexts(lockRow), QStringList{"Zertifikat nicht vertrauenswürdig"});
    QCOMPARE(lockRow->child(0)->foreground(0).color(), QColor(128, 0, 0));
    QVERIFY(contextMenuOn(w.get(), lockRow).contains("Zertifikat vertrauen..."));
    QVERIFY(!contextMenuOn(w.get(), lockRow).contains("Fernfreigabe"));

    // "Nein": nothing is stored, the system stays untrusted.
    part<QTreeWidget>(w.get(), "mainTree")->setCurrentItem(lockRow);
    lwMessageBox::setNextAnswer(0);
    w->contextTrustCertificate();
    auto asked = lwMessageBox::takeAnswered();
    QCOMPARE(asked.size(), 1);
    const QString fingerprint =
        QString::fromLatin1(LockboxSim::certificateSha256().left(8).toHex(':').toUpper());
    QVERIFY2(asked[0].message.contains(fingerprint), qPrintable(asked[0].message));
    QVERIFY(asked[0].message.contains("Inhaber: localhost"));
    QVERIFY(asked[0].message.contains(QStringLiteral("127.0.0.1:%1").arg(port)));
    QCOMPARE(asked[0].buttons, int(lwMessageBox::ButtonsYesNo));
    QVERIFY(Configurations::instance().trustedCertificate("127.0.0.1", port).isEmpty());

    // "Ja": the pin is stored and the system reconnects and comes online.
    lwMessageBox::setNextAnswer(1);
    w->contextTrustCertificate();
    QCOMPARE(lwMessageBox::takeAnswered().size(), 1);
    QCOMPARE(Configurations::instance().trustedCertificate("127.0.0.1", port),
             LockboxSim::certificateSha256().toHex());
    QTRY_VERIFY_WITH_TIMEOUT(allPolled(w.get(), true), Online);
    QCOMPARE(lockRow->text(0), QStringLiteral("Tresor-7"));
    QVERIFY(!contextMenuOn(w.get(), lockRow).contains("Zertifikat vertrauen..."));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
