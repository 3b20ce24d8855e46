/*
 * Main console window: it builds the lock tree, wires toolbar buttons, menu entries and context
 * menus to its slots, and hands most lock user commands to helper classes together with the fleet,
 * the operation runner and the row map. The constructor asks for a login before anything else; if
 * it is cancelled, the window is left half built with m_startupCancelled set. Otherwise a 100 ms
 * timer calls update(), which has the fleet poll its systems. The fleet answers with signals that
 * grey, rebuild or re-enable a system's rows. selectedConnection and selectedItem hold the current
 * selection for every command and are reset whenever rows go away.
 */
#include "lwStudioMainForm.h"
#include "ui_lwStudioMainForm.h"

#include "AuditNotice.h"
#include "AuditViewer.h"
#include "DesiredStateWindow.h"
#include "DualControlDialog.h"
#include "MemberDistribution.h"
#include "ReviewNotice.h"
#include "ReviewWindow.h"
#include "SearchDock.h"
#include "StaffBranch.h"
#include "addOrvalisForm.h"
#include "api/LwTcpApi.h"
#include "audit/AuditAction.h"
#include "audit/AuditLog.h"
#include "audit/AuditRecorder.h"
#include "dockToolBar.h"
#include "export/SettingsTable.h"
#include "infoForm.h"
#include "loadingForm.h"
#include "locks/CertificateDetails.h"
#include "locks/LockFleet.h"
#include "locks/LockListFile.h"
#include "locks/LockwardenConnection.h"
#include "locks/MemberPage.h"
#include "locks/theLwConnection.h"
#include "loginForm.h"
#include "lwMessageBox.h"
#include "lwVersion.h"
#include "newLockwardenForm.h"
#include "ops/OperationRunner.h"
#include "settings/Configurations.h"
#include "ui/LockTreeBuilder.h"
#include "ui/LockwardenOverviewPrinter.h"
#include "ui/PaintPacer.h"
#include "ui/lwTreeWidgetItem.h"
#include "util/Utils.h"
#include "util/Wait.h"

// Lock user administration commands.
#include "BrowserLinks.h"
#include "FleetHealthView.h"
#include "LanguageMenu.h"
#include "LockBusy.h"
#include "LockListDialogs.h"
#include "LoginCommands.h"
#include "MemberDeletion.h"
#include "PersonSearchView.h"
#include "RemoteRelease.h"
#include "StdRightsCommands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTimer>

#include <QCoreApplication>
#include <algorithm>

namespace {

// How long the window, going away, waits for polling workers to end (real time).
constexpr int workerShutdownMs = 1500;

// The tree is painted at most 25 times a second while polls change its rows.
constexpr int treePaintIntervalMs = 40;

// The row of a lock system's branch that the detail pane shows, told apart in a way that
// outlives a rebuild of the branch: the system's own row, its status row, its "Benutzer" row,
// or one of its lock users by database id.
struct PaneRow {
    // None means the selected row is not in this system's branch (or nothing is selected), so
    // nothing is restored after a rebuild.
    enum Kind { None, LockSystem, Status, Group, LockUser };
    Kind kind = None;
    // Only meaningful for LockUser; a rebuilt branch creates new items, so the database id is what
    // finds the same user again.
    int memberId = 0;

    // Classifies by position under lockRow: the row itself is LockSystem, its first child is
    // Status, any other direct child is Group, and a grandchild of kind KindLockUser is LockUser
    // with its member id. Deeper rows, other kinds of grandchildren and rows of other branches
    // stay None.
    static PaneRow of(const lwTreeWidgetItem *selected, const lwTreeWidgetItem *lockRow) {
        PaneRow row;
        if (!selected)
            return row;
        const QTreeWidgetItem *parent = selected->parent();
        if (selected == lockRow) {
            row.kind = LockSystem;
        } else if (parent == lockRow) {
            // The first child is always taken as the status row; every later direct child counts
            // as the group row.
            row.kind = lockRow->child(0) == selected ? Status : Group;
        } else if (parent && parent->parent() == lockRow &&
                   selected->kind == lwTreeWidgetItem::KindLockUser) {
            row.kind = LockUser;
            row.memberId = selected->member().id;
        }
        return row;
    }

    // The same row after the rebuild, or null when the branch no longer has it.
    QTreeWidgetItem *findIn(lwTreeWidgetItem *lockRow) const {
        // Each kind is looked up again by position (Status at child 0, Group at child 1), and
        // LockUser by id. Example: a shown user with id 17 is found again only if the new group
        // row still holds a KindLockUser row with id 17.
        switch (kind) {
        case LockSystem:
            return lockRow;
        case Status:
            return lockRow->child(0);
        case Group:
            // A branch rebuilt with only its status row has no group row, so the shown group row
            // is reported as gone.
            return lockRow->childCount() > 1 ? lockRow->child(1) : nullptr;
        case LockUser: {
            QTreeWidgetItem *group = lockRow->childCount() > 1 ? lockRow->child(1) : nullptr;
            // Linear search over the group's children; the first user row with a matching id wins.
            for (int i = 0; group && i < group->childCount(); ++i) {
                auto *user = static_cast<lwTreeWidgetItem *>(group->child(i));
                if (user->kind == lwTreeWidgetItem::KindLockUser && user->member().id == memberId)
                    return user;
            }
            return nullptr;
        }
        case None:
            break;
        }
        return nullptr;
    }
};

} // namespace

// Order matters here: rootItem, healthView and the paint pacer must exist before connectFleet()
// and fleet->addList(), because the fleet's signal handlers use all three.
lwStudioMainForm::lwStudioMainForm(QApplication *app)
    : fleet(new LockFleet(this)), operations(new OperationRunner(*fleet)),
      ui(new Ui::lwStudioMainForm), connections(fleet->systems()),
      loginUserNumber(fleet->login().userNumber), loginPassword(fleet->login().password),
      runningWorkers(fleet->runningWorkers()), distributing(fleet->distributing()) {
    // A console starts here, also when an earlier window of this process quit (tests).
    Wait::resetQuitting();
    // The application pointer is accepted but not used.
    Q_UNUSED(app);
    ui->setupUi(this);
    ui->toolBox->setCurrentIndex(0);
    ui->mainTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connectCommands();
    // The notice sits in the status bar and is owned by this window.
    new AuditNotice(AuditLog::instance(), statusBar(), this);

    setWindowTitle(tr("Lockwarden Studio Version %1").arg(QString::fromLatin1(LW_VERSION_TEXT)));
    // Qt 6 decodes every 8-bit literal and byte buffer as UTF-8 already: nothing to install.

    rootItem = new lwTreeWidgetItem;
    const QString listName = Configurations::instance().listName();
    // Without a stored list name, the root row shows the default title.
    rootItem->setText(0, listName.isEmpty() ? tr("Lockwarden Schlösser") : listName);
    rootItem->setIcon(0, QIcon(QStringLiteral(":/safe.png")));
    ui->mainTree->addTopLevelItem(rootItem);
    // Created before connectFleet(): the fleet handlers pass every shown or answering system to
    // it.
    healthView = new FleetHealthView(*this);
    m_treePaint = new PaintPacer(ui->mainTree, treePaintIntervalMs);
    connectFleet();
    new LanguageMenu(ui->menubar, this);
    // Starts with the blank settings grid (no system).
    showLockSettings(nullptr);

    {
        // Scoped block: the login dialog is destroyed before the splash screen appears.
        loginForm login;
        login.setIdEditable(true);
        login.exec();
        // A cancelled login leaves no timer, no hosts and no staff tree; m_startupCancelled tells
        // the caller.
        if (!login.isAccepted()) {
            m_startupCancelled = true;
            return;
        }
        // The entered credentials replace the values these members took from fleet->login() in the
        // initializer list.
        loginUserNumber = login.loginData().userNumber;
        loginPassword = login.loginData().password;
    }
    // The console user is set before the first audit entry of this session is recorded.
    AuditLog::instance().setConsoleUser(loginUserNumber);
    AuditRecorder::record(AuditEntry::of(AuditAction::consoleLogin).withOutcome(AuditAction::ok));

    loadingForm splash;
    splash.show();
    // Lets the splash paint (for up to 1000 ms of events) before the host list is loaded.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1000);

    // A zero width or height means no size was stored, so the window keeps its designed size.
    const QSize stored = Configurations::instance().windowSize();
    if (stored.width() != 0 && stored.height() != 0)
        resize(stored);

    // A long list is added in batches after the window shows; the stored list is whole at once.
    const QStringList hosts = Configurations::instance().hostList();
    // Each added system reaches createLockItem() through the fleet's systemAdded signal.
    fleet->addList(hosts);
    // Once for the whole list: the stored list in the form the console writes it.
    if (!hosts.isEmpty())
        fleet->storeHostList();

    // Both docks get a dockToolBar as their title bar.
    for (QDockWidget *dock : {ui->fileDockWidget, ui->confDockWidget}) {
        auto *grip = new dockToolBar;
        dock->setTitleBarWidget(grip);
        grip->show();
    }

    pollTimer = new QTimer(this);
    // By pointer to member: the slot update() hides QWidget::update().
    connect(pollTimer, &QTimer::timeout, this, &lwStudioMainForm::update);
    // Every 100 ms update() asks the fleet to poll.
    pollTimer->start(100);

    connect(ui->mainTree, &mainTreeWidget::orvalisMemberDropped, this,
            &lwStudioMainForm::ovMemberIsDropped);

    // The staff branch shares the main tree with the lock systems.
    staffBranch = new StaffBranch(ui->mainTree, this);
    searchView = new PersonSearchView(*this);
    auto *desiredState =
        new QAction(QIcon(QStringLiteral(":/rights.png")), tr("Soll-Zustand abgleichen..."), this);
    desiredState->setObjectName(QStringLiteral("actionSollZustand"));
    // Inserted before "Beenden", so the quit entry stays last in the Datei menu.
    ui->menuDatei->insertAction(ui->actionBeenden, desiredState);
    connect(desiredState, &QAction::triggered, this, &lwStudioMainForm::showDesiredState);
    connect(searchView->dock()->desiredStateButton(), &QToolButton::clicked, this,
            &lwStudioMainForm::showDesiredState);
    auto *review =
        new QAction(QIcon(QStringLiteral(":/calendar.png")), tr("Berechtigungsprüfung..."), this);
    review->setObjectName(QStringLiteral("actionBerechtigungspruefung"));
    ui->menuDatei->insertAction(ui->actionBeenden, review);
    connect(review, &QAction::triggered, this, &lwStudioMainForm::showReview);
    connect(searchView->dock()->reviewButton(), &QToolButton::clicked, this,
            &lwStudioMainForm::showReview);
    // Shown in the status bar; showReview() connects a finished review to its check().
    m_reviewNotice = new ReviewNotice(*fleet, statusBar(), this);
    auto *dualControl = new QAction(tr("Vier-Augen-Prinzip..."), this);
    dualControl->setObjectName(QStringLiteral("actionVierAugen"));
    ui->menu->addAction(dualControl);
    connect(dualControl, &QAction::triggered, this, &lwStudioMainForm::showDualControl);
    // Keeps the menu entry disabled while a staff load runs, matching the early return in
    // loadOrvalis().
    connect(staffBranch, &StaffBranch::loadingChanged, ui->actionOrvalis_System_laden,
            [this](bool loading) { ui->actionOrvalis_System_laden->setEnabled(!loading); });

    const QString staffHost = Configurations::instance().orvalisHost();
    // The staff tree is built at start only when a staff host is configured.
    if (!staffHost.isEmpty())
        buildStaffTree(staffHost);
}

// Teardown order: the timer stops first so no new poll starts, the operation runner goes before
// the fleet is shut down, the fleet waits up to workerShutdownMs for its workers, and only then
// are retired rows freed and the form deleted.
lwStudioMainForm::~lwStudioMainForm() {
    if (pollTimer)
        pollTimer->stop();
    // Commands and workers still running end at once; nothing they read reaches this window
    // any more.
    delete operations;
    fleet->shutdown(workerShutdownMs);
    // Rows retired by removeLockSystem() and removeAllLockwardens() are freed here, after the
    // workers have ended.
    rows.clearRetired();
    delete ui;
}

// False before the pacer exists, that is, early in the constructor.
bool lwStudioMainForm::treePaintHeld() const {
    return m_treePaint && m_treePaint->held();
}

// All fleet-to-tree updates pass through these four connections; each tree change is bracketed by
// hold()/release() so the pacer batches repaints.
void lwStudioMainForm::connectFleet() {
    connect(fleet, &LockFleet::systemAdded, this, &lwStudioMainForm::createLockItem);
    // A system being polled has its row greyed until showSystem() or systemStillThere() enables it
    // again.
    connect(fleet, &LockFleet::pollStarted, this, [this](theLwConnection *record) {
        m_treePaint->hold();
        if (lwTreeWidgetItem *row = rows.rowOf(record))
            row->setDisabled(true);
        m_treePaint->release();
    });
    connect(fleet, &LockFleet::systemRead, this, &lwStudioMainForm::showSystem);
    connect(fleet, &LockFleet::systemChecked, this, &lwStudioMainForm::systemStillThere);
    // A removed system's rows go with its record: no command holds either any more.
    connect(fleet, &LockFleet::systemFreed, this,
            [this](theLwConnection *record) { rows.free(record); });
}

// Table-driven wiring: each button and each menu action is bound to one parameterless slot, and
// several slots (newLockwarden, loadHosts, saveHosts, newLgInData, web pages) are reachable from
// both.
void lwStudioMainForm::connectCommands() {
    connect(ui->mainTree, &QTreeWidget::itemSelectionChanged, this,
            &lwStudioMainForm::treeItemSelectionChanged);
    connect(ui->mainTree, &QWidget::customContextMenuRequested, this,
            &lwStudioMainForm::treeContext);

    const struct {
        QToolButton *button;
        void (lwStudioMainForm::*slot)();
    } buttons[] = {
        {ui->toolButtonLgIn, &lwStudioMainForm::newLgInData},
        {ui->toolButtonNewLw, &lwStudioMainForm::newLockwarden},
        {ui->toolButtonLoad, &lwStudioMainForm::loadHosts},
        {ui->toolButtonSave, &lwStudioMainForm::saveHosts},
        {ui->toolButtonDelete, &lwStudioMainForm::deleteAll},
        {ui->toolButtonStdRights, &lwStudioMainForm::stdRights},
        {ui->toolButtonUnify, &lwStudioMainForm::unifyAll},
        {ui->toolButtonLwPdf, &lwStudioMainForm::lwPdf},
        {ui->toolButtonConfiguration, &lwStudioMainForm::webConfiguration},
        {ui->toolButtonMembers, &lwStudioMainForm::webMembers},
        {ui->toolButtonCalendar, &lwStudioMainForm::webCalendar},
        {ui->toolButtonLog, &lwStudioMainForm::webLog},
    };
    // Member function pointers from the table are used directly as slots.
    for (const auto &b : buttons)
        connect(b.button, &QToolButton::clicked, this, b.slot);

    const struct {
        QAction *action;
        void (lwStudioMainForm::*slot)();
    } actions[] = {
        {ui->actionLockwarden_hinzuf_en, &lwStudioMainForm::newLockwarden},
        {ui->actionListe_Laden, &lwStudioMainForm::loadHosts},
        {ui->actionListe_Speichern, &lwStudioMainForm::saveHosts},
        {ui->actionOrvalis_System_laden, &lwStudioMainForm::loadOrvalis},
        {ui->actionBeenden, &lwStudioMainForm::closeProgram},
        {ui->actionLogin_ndern, &lwStudioMainForm::newLgInData},
        {ui->actionNeues_Passwort, &lwStudioMainForm::chgPasswd},
        {ui->actionSchlosseinstellungen, &lwStudioMainForm::webConfiguration},
        {ui->actionSchlossbenutzer_bearbeiten, &lwStudioMainForm::webMembers},
        {ui->actionWochenprogramme_verwalten, &lwStudioMainForm::webCalendar},
        {ui->actionProtokoll_einsehen, &lwStudioMainForm::webLog},
        {ui->actionInfo, &lwStudioMainForm::showInfo},
        {ui->actionProtokoll_der_Konsole, &lwStudioMainForm::showAuditLog},
    };
    for (const auto &a : actions)
        connect(a.action, &QAction::triggered, this, a.slot);
}

// ---------------------------------------------------------------------------------------------
// Lock systems

theLwConnection *lwStudioMainForm::addLockwarden(const QString &hostSpec) {
    // The stored host list is rewritten after every single add.
    theLwConnection *record = fleet->add(hostSpec);
    storeHostList();
    return record;
}

// Each new system gets one row under the root, registered in the row map, labelled with its host
// and marked KindLockNew with the question icon until a poll replaces it.
void lwStudioMainForm::createLockItem(theLwConnection *record) {
    auto *item = new lwTreeWidgetItem;
    rootItem->addChild(item);
    rows.add(record, item);
    item->setText(0, record->connection->status()->host());
    // One icon for every new row: an icon made per row decodes its own copy of the image.
    static const QIcon *const unknown = new QIcon(QStringLiteral(":/question.png"));
    item->setIcon(0, *unknown);
    item->kind = lwTreeWidgetItem::KindLockNew;
    item->connection = record->connection;
    // The root row is expanded so a new row is visible.
    if (rootItem->treeWidget())
        rootItem->setExpanded(true);
}

void lwStudioMainForm::clearChildren(lwTreeWidgetItem *row) {
    LockTreeBuilder::clearChildren(row);
}

void lwStudioMainForm::storeHostList() {
    fleet->storeHostList();
}

void lwStudioMainForm::removeAllLockwardens() {
    // Copied first: the records are still needed to retire their rows after the fleet has dropped
    // them.
    const QList<theLwConnection *> removed = connections;
    fleet->removeAll();
    for (const theLwConnection *record : removed)
        rows.retire(record);
    // Both selection pointers would refer to removed rows, so they are cleared and the pane
    // emptied.
    selectedConnection = nullptr;
    selectedItem = nullptr;
    showLockSettings(nullptr);
}

// The pane is emptied first and the list marked changed even if the record is no longer in the
// fleet; the host list is stored in either case.
void lwStudioMainForm::removeLockSystem(theLwConnection *record) {
    showLockSettings(nullptr);
    listChanged = true;
    if (fleet->contains(record)) {
        fleet->remove(record);
        rows.retire(record);
    }
    storeHostList();
}

// With a record, the model gets two columns and one row fewer than the settings table holds, plus
// a "Zustand" row when the health view knows since when the state holds. Without one it is a blank
// 30-row grid. The old model is deleted only after the view holds the new one. Example: a view 341
// pixels wide gets two columns of (341 - 20) / 2 = 160 pixels.
void lwStudioMainForm::showLockSettings(theLwConnection *record) {
    QStandardItemModel *model = nullptr;
    if (record) {
        const InfoTable table = buildSettingsTable(record->connection);
        model = new QStandardItemModel(int(table.rows.size()) - 1, 2, this);
        fillItemModel(model, table, true);
        // Since when the system is in its state: kept by the console, not read from the box.
        const QString since = healthView->sinceText(record);
        if (!since.isEmpty())
            model->appendRow({new QStandardItem(tr("Zustand")), new QStandardItem(since)});
    } else {
        model = new QStandardItemModel(30, 0, this);
    }
    QTableView *view = ui->tableViewConfig;
    view->setModel(model);
    delete m_settingsModel;
    m_settingsModel = model;
    view->verticalHeader()->hide();
    for (int row = 0; row < model->rowCount(); ++row)
        view->setRowHeight(row, 18);
    view->setColumnWidth(0, (view->width() - 20) / 2);
    view->setColumnWidth(1, (view->width() - 20) / 2);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// ---------------------------------------------------------------------------------------------
// Status polling

void lwStudioMainForm::update() {
    // Called by the 100 ms timer; the results come back through the fleet signals wired in
    // connectFleet().
    fleet->poll();
}

void lwStudioMainForm::updateLockwarden(theLwConnection *record) {
    fleet->updateLockwarden(record);
}

// Rebuilds a system's branch from a poll snapshot. The shown row is captured before
// clearChildren() deletes selectedItem, and only when the rebuilt system is the selected one.
void lwStudioMainForm::showSystem(theLwConnection *record, const LockRowSnapshot &snap) {
    lwTreeWidgetItem *row = rows.rowOf(record);
    const PaneRow shown = selectedConnection == record ? PaneRow::of(selectedItem, row) : PaneRow();
    m_treePaint->hold();
    // The old rows go before the greyed row is enabled, and the new ones join it enabled:
    // enabling a row touches each row below it, and the view looks each one up.
    LockTreeBuilder::clearChildren(row);
    row->setDisabled(false);
    LockTreeBuilder::apply(row, record->connection, snap);
    healthView->systemShown(record);
    searchView->systemRebuilt(record, snap);
    // Puts the pane back on the equivalent new row, or empties it when the branch no longer has
    // one.
    if (shown.kind != PaneRow::None)
        showRebuiltRow(shown.findIn(row));
    m_treePaint->release();
}

// Called when a check found the system unchanged; its row is re-enabled unless the status still
// flags a change.
void lwStudioMainForm::systemStillThere(theLwConnection *record) {
    m_treePaint->hold();
    healthView->systemAnswered(record);
    // A command that ended while the check ran left the row greyed for the worker to enable
    // (unless it asked for a rebuild, which enables it then).
    if (!record->connection->status()->changed.load())
        rows.rowOf(record)->setDisabled(false);
    m_treePaint->release();
}

// Three cases: the same row still current and selected (refresh the pane), a replacement row (make
// it current), or no row (clear everything).
void lwStudioMainForm::showRebuiltRow(QTreeWidgetItem *row) {
    // The rebuild took the shown row out of the tree: the pane shows the row that replaced it,
    // or nothing when it is gone, never the data of a row that no longer exists.
    if (row && row == ui->mainTree->currentItem() && row->isSelected()) {
        treeItemSelectionChanged(); // the lock system's own row stays: show its new state
        return;
    }
    if (row) {
        // Making the row current changes the selection, which runs treeItemSelectionChanged() for
        // it.
        ui->mainTree->setCurrentItem(row);
        return;
    }
    // The pane, the member page and the selection pointers are all reset, and the toolbox returns
    // to the settings page.
    ui->mainTree->clearSelection();
    selectedConnection = nullptr;
    selectedItem = nullptr;
    showLockSettings(nullptr);
    ui->plainTextEditMember->clear();
    ui->toolBox->setCurrentIndex(0);
}

// ---------------------------------------------------------------------------------------------
// Selection, context menu, keys

void lwStudioMainForm::treeItemSelectionChanged() {
    selectedConnection = nullptr;
    selectedItem = nullptr;
    const QList<QTreeWidgetItem *> items = ui->mainTree->selectedItems();
    if (items.isEmpty())
        return;
    selectedItem = static_cast<lwTreeWidgetItem *>(items.first());
    QTreeWidgetItem *parent = selectedItem->parent();
    QTreeWidgetItem *grandParent = parent ? parent->parent() : nullptr;
    theLwConnection *found = nullptr;
    for (theLwConnection *record : std::as_const(connections)) {
        const QTreeWidgetItem *row = rows.rowOf(record);
        if (row == selectedItem || (parent && row == parent) ||
            (grandParent && row == grandParent)) {
            found = record;
            break;
        }
    }
    if (!found) {
        showLockSettings(nullptr);
        return;
    }
    selectedConnection = found;
    healthView->systemSelected(found);
    // Settings are shown only for a system that is ready; otherwise the pane stays blank.
    showLockSettings(found->connection->status()->ready() ? found : nullptr);
    // Only a lock user row (two levels below the system row) opens the member page; every other
    // row shows the settings page.
    if (rows.rowOf(found) != grandParent) {
        ui->toolBox->setCurrentIndex(0);
        return;
    }
    // A lock user: its page from the member table the client holds (no network request).
    if (memberViewBusy)
        return;
    memberViewBusy = true;
    QPlainTextEdit *view = ui->plainTextEditMember;
    view->clear();
    // The waiting text and the disabled view stay until the page fragments replace them.
    view->appendHtml(MemberPage::waitingFragment());
    view->setEnabled(false);
    ui->toolBox->setCurrentIndex(1);
    const LockMember member = found->connection->memberById(selectedItem->member().id);
    view->clear();
    const QString serverName = found->connection->status()->serverName();
    for (const QString &fragment : MemberPage::fragments(member, serverName))
        view->appendHtml(fragment);
    view->setEnabled(true);
    memberViewBusy = false;
}

// The menu point is mapped from viewport to screen coordinates. Staff members get the distribution
// menu; lock rows get the system menu only when a system is selected.
void lwStudioMainForm::treeContext(const QPoint &pos) {
    const QPoint globalPos = ui->mainTree->viewport()->mapToGlobal(pos);
    if (selectedItem && selectedItem->kind == lwTreeWidgetItem::KindStaffMember) {
        MemberDistribution::showMenu(*fleet, *operations, rows, this, selectedItem, globalPos,
                                     searchView->accessAction(selectedItem, this));
        return;
    }
    if (selectedConnection)
        showLockSystemMenu(globalPos);
}

// The numeric indices below refer to positions in this table, so reordering entries means
// adjusting the filters too.
void lwStudioMainForm::showLockSystemMenu(const QPoint &globalPos) {
    if (!selectedItem || !selectedConnection)
        return;
    const struct {
        const char *text;
        const char *icon;
        void (lwStudioMainForm::*slot)();
    } entries[] = {
        {QT_TR_NOOP("Im Browser öffnen"), ":/browser.png", &lwStudioMainForm::contextOpenInBrowser},
        {QT_TR_NOOP("Aktualisieren"), ":/refresh.png", &lwStudioMainForm::contextReload},
        {QT_TR_NOOP("Anmelden als..."), ":/keys.png", &lwStudioMainForm::contextAnotherPassword},
        {QT_TR_NOOP("Änderungen übernehmen"), ":/ok.png", &lwStudioMainForm::contextUnify},
        {QT_TR_NOOP("Löschen"), ":/error.png", &lwStudioMainForm::contextDeleteLw},
        {QT_TR_NOOP("Fernfreigabe"), ":/time.png", &lwStudioMainForm::contextDoKF},
        {QT_TR_NOOP("Fernfreigabe bei allen Schlössern"), ":/time.png",
         &lwStudioMainForm::contextDoKFAll},
        {QT_TR_NOOP("Zertifikat vertrauen..."), ":/key.png",
         &lwStudioMainForm::contextTrustCertificate},
        {QT_TR_NOOP("Fernfreigabe aller Schlossbenutzer..."), ":/time.png",
         &lwStudioMainForm::contextReleaseAllLockUsers},
    };
    // True only for a lock user row whose lock's member list grants that user
    // LW_RIGHT_REMOTE_RELEASE.
    const bool needsRelease = selectedItem->kind == lwTreeWidgetItem::KindLockUser &&
                              selectedItem->lockItem && selectedItem->lockItem->connection &&
                              selectedItem->lockItem->connection->memberInLockList(
                                  selectedItem->member().id, LW_RIGHT_REMOTE_RELEASE, 0);
    const bool untrusted =
        selectedConnection->connection->status()->state() == LW_STATE_CERT_UNTRUSTED;
    // On the system's own row, while it is online.
    const bool systemRow = selectedItem == rows.rowOf(selectedConnection) &&
                           selectedConnection->connection->status()->ready();

    QList<QAction *> actions;
    for (int i = 0; i < int(std::size(entries)); ++i) {
        // Entries 5 and 6 (remote release) appear only for such a user; entry 7 only while the
        // certificate is untrusted; entry 8 only on the system's own row while it is online.
        if ((i == 5 || i == 6) && !needsRelease)
            continue;
        if ((i == 7 && !untrusted) || (i == 8 && !systemRow))
            continue;
        auto *action =
            new QAction(QIcon(QString::fromUtf8(entries[i].icon)), tr(entries[i].text), this);
        connect(action, &QAction::triggered, this, entries[i].slot);
        actions.append(action);
    }
    if (selectedItem->kind == lwTreeWidgetItem::KindLockUser)
        actions.append(searchView->accessAction(selectedItem, this));
    // QMenu::exec blocks until the menu closes; every action built here, including the access
    // action, is deleted afterwards.
    QMenu::exec(actions, globalPos);
    qDeleteAll(actions);
}

// Delete removes the selected system or deactivates the selected lock user; Escape clears the
// health filter.
void lwStudioMainForm::keyReleaseEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Delete)
        contextDeleteLw();
    else if (event->key() == Qt::Key_Escape)
        healthView->clearFilter();
}

// Layout by hand. Up to 600 pixels wide the base sizes hold. Above that, half the extra width d
// widens tree and box alike up to d = 300, after which the tree stops at 556 and the box takes the
// rest. Example: w = 800 gives d = 100, tree 356, box at 370 and 421 wide; w = 1400 gives d = 400,
// tree 556, box 2*400+21 = 821.
void lwStudioMainForm::resizeEvent(QResizeEvent *event) {
    const int w = width();
    const int h = height();
    int treeWidth = 256;
    int boxX = 270;
    int boxWidth = 321;
    if (w > 600) {
        const int d = (w - 600) / 2;
        if (d <= 300) {
            treeWidth = 256 + d;
            boxX = 270 + d;
            boxWidth = 321 + d;
        } else {
            treeWidth = 556;
            boxX = 570;
            boxWidth = 2 * d + 21;
        }
    }
    ui->toolBox->move(boxX, 10);
    ui->toolBox->resize(boxWidth, h - 92);
    ui->tableViewConfig->resize(boxWidth, h - 157);
    ui->plainTextEditMember->resize(boxWidth, h - 147);
    ui->mainTree->resize(treeWidth, h - 92);
    // Columns are split again because the settings table's width changed.
    const int column = (ui->tableViewConfig->width() - 20) / 2;
    ui->tableViewConfig->setColumnWidth(0, column);
    ui->tableViewConfig->setColumnWidth(1, column);
    ui->line->resize(w, ui->line->height());
    QWidget::resizeEvent(event);
}

// closeProgram() decides; closeRefused set there keeps the window open.
void lwStudioMainForm::closeEvent(QCloseEvent *event) {
    closeProgram();
    if (closeRefused)
        event->ignore();
    else
        event->accept();
}

// ---------------------------------------------------------------------------------------------
// Commands

void lwStudioMainForm::closeProgram() {
    // Result 1 means "yes": save the list before quitting; "no" quits without saving.
    if (listChanged) {
        lwMessageBox box(tr("Beenden"),
                         tr("Die Lockwarden Liste wurde verändert. Soll die Liste "
                            "gespeichert werden?"),
                         lwMessageBox::IconQuestion, lwMessageBox::ButtonsYesNo);
        box.exec();
        if (box.result() == 1)
            saveHosts();
    }
    // The window is disabled while the question is open; any answer but yes refuses the close and
    // re-enables it.
    if (distributing) {
        setEnabled(false);
        lwMessageBox box(tr("Beenden"),
                         tr("Ein User wird noch global gespeichert. Trotzdem beenden?"),
                         lwMessageBox::IconWorking, lwMessageBox::ButtonsYesNo);
        box.exec();
        if (box.result() != 1) {
            closeRefused = true;
            setEnabled(true);
            return;
        }
    }
    // The size is stored only when the console actually quits.
    Configurations::instance().saveWindowSize(width(), height());
    beginQuit();
}

// Quitting is flagged first so waiting loops see it, then the timer stops so no new poll starts,
// and the window hides before the event loop is told to quit.
void lwStudioMainForm::beginQuit() {
    Wait::beginQuit();
    if (pollTimer)
        pollTimer->stop();
    hide();
    setEnabled(false);
    QCoreApplication::quit();
}

// Asks for confirmation; the audit entry is written before removal, so it counts the systems that
// were there.
void lwStudioMainForm::deleteAll() {
    lwMessageBox box(tr("Löschen"), tr("Sollen wirklich alle Verbindungen entfernt werden?"),
                     lwMessageBox::IconQuestion, lwMessageBox::ButtonsOkCancel);
    box.exec();
    if (box.result() != 1)
        return;
    AuditRecorder::record(AuditEntry::of(AuditAction::lockListDelete)
                              .withOutcome(AuditAction::ok)
                              .withDetail(QStringLiteral("list=%1 systems=%2")
                                              .arg(rootItem->text(0))
                                              .arg(connections.size())));
    removeAllLockwardens();
}

// A selected lock user is deactivated rather than removed; for a system only rows of kind
// KindLockOnline or KindLockNew leave the console, and any other kind does nothing.
void lwStudioMainForm::contextDeleteLw() {
    if (!selectedConnection)
        return;
    const QList<QTreeWidgetItem *> items = ui->mainTree->selectedItems();
    auto *first = items.isEmpty() ? nullptr : static_cast<lwTreeWidgetItem *>(items.first());
    if (first && first->kind == lwTreeWidgetItem::KindLockUser) {
        MemberDeletion::deactivateLockUser(*fleet, *operations, rows, first);
        return;
    }
    // A lock system, its status row or its "Benutzer" row: the system leaves the console.
    theLwConnection *record = selectedConnection;
    const int kind = rows.rowOf(record)->kind;
    if (kind == lwTreeWidgetItem::KindLockOnline || kind == lwTreeWidgetItem::KindLockNew) {
        // Nothing stays selected: taking the selected row out of the tree would otherwise
        // move the selection to a neighbouring lock system.
        ui->mainTree->setCurrentItem(nullptr);
        ui->mainTree->clearSelection();
        AuditRecorder::record(
            AuditRecorder::onSystem(AuditAction::lockSystemDelete, record->connection)
                .withOutcome(AuditAction::ok));
        removeLockSystem(record);
        // The selection pointer is cleared and the pane refreshed from the now empty selection.
        selectedConnection = nullptr;
        treeItemSelectionChanged();
    }
}

// Trusts a system's untrusted certificate after a question. Every condition is checked again after
// the dialog, because the system may have been removed, reconnected or presented another
// certificate meanwhile.
void lwStudioMainForm::contextTrustCertificate() {
    if (!selectedConnection)
        return;
    LockwardenConnection *connection = selectedConnection->connection;
    if (connection->status()->state() != LW_STATE_CERT_UNTRUSTED)
        return;
    const QSslCertificate certificate = connection->api()->untrustedCertificate();
    if (certificate.isNull())
        return;
    const LwLoginData login = connection->status()->login();
    lwMessageBox box(tr("Zertifikat vertrauen"),
                     CertificateDetails::trustQuestion(login.host, login.port, certificate),
                     lwMessageBox::IconQuestion, lwMessageBox::ButtonsYesNo);
    box.setRichTextMessage();
    box.growToFitMessage();
    box.exec();
    // A "no", or a quit begun while the dialog was open, ends here.
    if (box.result() != 1 || Wait::quitting())
        return;
    // Found again after the question: the system may be gone, or busy with a command whose
    // request a new connection chain would replace.
    if (!fleet->find(connection) || connection->status()->state() != LW_STATE_CERT_UNTRUSTED ||
        connection->api()->untrustedCertificate() != certificate)
        return;
    if (connection->api()->isBusy()) {
        LockBusy::report(connection);
        return;
    }
    // The pin is stored per host and port before the connection is started again with the same
    // login.
    Configurations::instance().setTrustedCertificate(login.host, login.port,
                                                     CertificateDetails::pin(certificate));
    AuditRecorder::record(
        AuditRecorder::onSystem(AuditAction::certificateTrust, connection)
            .withOutcome(AuditAction::ok)
            .withDetail(QStringLiteral("sha256=%1")
                            .arg(QString::fromLatin1(CertificateDetails::pin(certificate)))));
    connection->api()->startConnect(login);
}

void lwStudioMainForm::showInfo() {
    infoForm info;
    info.exec();
}

// One viewer at a time: an open one is reloaded and brought to front, otherwise a new one is
// created that deletes itself on close.
void lwStudioMainForm::showAuditLog() {
    if (m_auditViewer) {
        m_auditViewer->reload();
    } else {
        m_auditViewer = new AuditViewer(AuditLog::instance().directory(), this);
        m_auditViewer->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_auditViewer->show();
    m_auditViewer->raise();
    m_auditViewer->activateWindow();
}

void lwStudioMainForm::showDualControl() {
    DualControlDialog dialog(connections, this);
    // The loop marker is held for as long as the dialog runs.
    const Wait::NestedLoop loop;
    dialog.exec();
}

// One window at a time, created on first use and deleted on close.
void lwStudioMainForm::showDesiredState() {
    if (!m_desiredState) {
        m_desiredState = new DesiredStateWindow(*fleet, *operations, this);
        m_desiredState->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_desiredState->show();
    m_desiredState->raise();
    m_desiredState->activateWindow();
}

// The systems passed to the review come from the current selection: each selected row is walked up
// through its ancestors until a system row is found, and each system is added once, in selection
// order.
void lwStudioMainForm::showReview() {
    if (!m_review) {
        m_review = new ReviewWindow(*fleet, *operations, this);
        m_review->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_review, &ReviewWindow::reviewFinished, m_reviewNotice, &ReviewNotice::check);
    }
    // The systems whose rows (or rows below them) are selected in the tree.
    QList<theLwConnection *> selected;
    for (QTreeWidgetItem *item : ui->mainTree->selectedItems()) {
        for (QTreeWidgetItem *row = item; row; row = row->parent()) {
            theLwConnection *record = nullptr;
            for (theLwConnection *candidate : std::as_const(connections)) {
                if (rows.rowOf(candidate) == row) {
                    record = candidate;
                    break;
                }
            }
            if (record) {
                if (!selected.contains(record))
                    selected.append(record);
                break;
            }
        }
    }
    m_review->setSelectedSystems(selected);
    m_review->show();
    m_review->raise();
    m_review->activateWindow();
}

void lwStudioMainForm::buildStaffTree(const QString &host) {
    staffBranch->build(host);
    searchView->staffRebuilt();
}

// Accepted with a host, the staff tree is (re)built; accepted with no host, the staff rows are
// removed and the search view refreshed only if there were rows to remove.
void lwStudioMainForm::loadOrvalis() {
    if (staffBranch->isLoading())
        return; // the running load keeps its client and rows
    addOrvalisForm dialog(this);
    dialog.exec();
    if (!dialog.accepted)
        return;
    if (!dialog.host.isEmpty())
        buildStaffTree(dialog.host);
    else if (staffBranch->removeRows())
        searchView->staffRebuilt();
}

// ---------------------------------------------------------------------------------------------
// Adding lock systems, lock list files

void lwStudioMainForm::newLockwarden() {
    // A new system is added from the entered text, the list marked changed and the addition
    // audited.
    newLockwardenForm dialog(this);
    dialog.exec();
    if (!dialog.isAccepted())
        return;
    const theLwConnection *record = addLockwarden(dialog.text());
    listChanged = true;
    AuditRecorder::record(AuditRecorder::onSystem(AuditAction::lockSystemAdd, record->connection)
                              .withOutcome(AuditAction::ok));
}

// Host specs come from each connection's current login, so a host and port changed by "Anmelden
// als..." is saved as it is now; an empty file name means the dialog was cancelled.
void lwStudioMainForm::saveHosts() {
    QStringList hosts;
    for (const theLwConnection *record : std::as_const(connections)) {
        const LwLoginData login = record->connection->status()->login();
        hosts << LockListFile::hostSpec(login.host, login.port);
    }
    const QString fileName = LockListDialogs::saveHostFile(this, hosts);
    if (fileName.isEmpty())
        return;
    AuditRecorder::record(
        AuditEntry::of(AuditAction::lockListSave)
            .withOutcome(AuditAction::ok)
            .withDetail(QStringLiteral("file=%1 systems=%2").arg(fileName).arg(hosts.size())));
    // The file name becomes the list name shown on the root row and stored in the configuration.
    const QString name = LockListFile::listName(fileName);
    Configurations::instance().setListName(name);
    rootItem->setText(0, name);
    listChanged = false;
}

// The first element read is the file name and the rest are host specs, so the audited count is
// size - 1. Example: a file with three systems yields four elements and "systems=3".
void lwStudioMainForm::loadHosts() {
    QStringList read = LockListDialogs::loadHostFile(this);
    if (read.isEmpty())
        return;
    AuditRecorder::record(
        AuditEntry::of(AuditAction::lockListLoad)
            .withOutcome(AuditAction::ok)
            .withDetail(
                QStringLiteral("file=%1 systems=%2").arg(read.first()).arg(read.size() - 1)));
    // All current systems go before the new ones are added, and the host list is stored twice:
    // once empty, then with the loaded hosts.
    removeAllLockwardens();
    // The stored host list follows the list on screen, also when the file held no lock system.
    storeHostList();
    const QString name = LockListFile::listName(read.takeFirst());
    Configurations::instance().setListName(name);
    rootItem->setText(0, name);
    fleet->addList(read);
    storeHostList();
    listChanged = false;
}

void lwStudioMainForm::ovMemberIsDropped(lwTreeWidgetItem *member, lwTreeWidgetItem *lock) {
    MemberDistribution::drop(*fleet, *operations, rows, member, lock);
}

// ---------------------------------------------------------------------------------------------
// Lock user administration: each command group lives in its own class.

void lwStudioMainForm::newLgInData() {
    LoginCommands::newLoginData(*fleet);
}

void lwStudioMainForm::contextAnotherPassword() {
    LoginCommands::loginAs(*fleet, *operations, rows, selectedConnection);
}

void lwStudioMainForm::chgPasswd() {
    LoginCommands::changePassword(*fleet, *operations, rows);
}

void lwStudioMainForm::contextDoKF() {
    RemoteRelease::releaseSelected(*fleet, *operations, rows, selectedItem);
}

void lwStudioMainForm::contextDoKFAll() {
    RemoteRelease::releaseEverywhere(*fleet, *operations, rows, selectedItem);
}

void lwStudioMainForm::contextReleaseAllLockUsers() {
    RemoteRelease::releaseAllLockUsers(*fleet, *operations, rows, selectedConnection);
}

void lwStudioMainForm::stdRights() {
    StdRightsCommands::editTemplate(this, connections);
}

void lwStudioMainForm::contextUnify() {
    StdRightsCommands::unifySelected(*operations, rows, selectedConnection);
}

void lwStudioMainForm::unifyAll() {
    StdRightsCommands::unifyAll(*fleet, *operations, rows, ui->toolButtonUnify);
}

void lwStudioMainForm::contextReload() {
    StdRightsCommands::reloadSelected(*operations, rows, selectedConnection);
}

void lwStudioMainForm::contextOpenInBrowser() {
    BrowserLinks::openSelected(selectedConnection, BrowserLinks::startPage);
}

void lwStudioMainForm::webConfiguration() {
    BrowserLinks::openSelected(selectedConnection, BrowserLinks::configurationPage);
}

void lwStudioMainForm::webMembers() {
    BrowserLinks::openSelected(selectedConnection, BrowserLinks::membersPage);
}

void lwStudioMainForm::webCalendar() {
    BrowserLinks::openSelected(selectedConnection, BrowserLinks::calendarPage);
}

void lwStudioMainForm::webLog() {
    BrowserLinks::openSelected(selectedConnection, BrowserLinks::logPage);
}

// The overview printer gets only the connections whose status is ready.
void lwStudioMainForm::lwPdf() {
    // Only the lock systems that are online now are documented, in list order.
    QList<LockwardenConnection *> online;
    for (theLwConnection *record : std::as_const(connections)) {
        if (record->connection->status()->ready())
            online << record->connection;
    }
    LockwardenOverviewPrinter printer;
    printer.exportLocks(this, online);
}
