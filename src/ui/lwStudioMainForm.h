#pragma once

#include "LockRows.h"
#include "locks/LockRowSnapshot.h"
#include "settings/SecretString.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

namespace Ui {
class lwStudioMainForm;
}

class AuditViewer;
class QApplication;
class QStandardItemModel;
class QTimer;
class FleetHealthView;
class LockFleet;
class OperationRunner;
class DesiredStateWindow;
class ReviewNotice;
class ReviewWindow;
class LockwardenConnection;
class PaintPacer;
class PersonSearchView;
class QTreeWidgetItem;
class StaffBranch;
class lwTreeWidgetItem;
struct theLwConnection;

// The console's main window: the lock tree with live status on the left, the detail pane on
// the right, tool docks and menus on top. The constructor runs the whole start-up (login,
// splash, stored size and lock list, poll timer). Command groups operate on the public state
// below (the lock systems, the selection, the console's login data).
class lwStudioMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit lwStudioMainForm(QApplication *app);
    ~lwStudioMainForm() override;

    // True when the start-up login was cancelled: the window must not be shown and the
    // process ends with status 0.
    bool startupCancelled() const { return m_startupCancelled; }

    // Lock systems.
    theLwConnection *addLockwarden(const QString &hostSpec);
    void createLockItem(theLwConnection *record);
    void clearChildren(lwTreeWidgetItem *row);
    void removeAllLockwardens();
    void removeLockSystem(theLwConnection *record);
    void storeHostList();
    void showLockSettings(theLwConnection *record);

    // Polling worker: runs on a pool thread for one lock system.
    void updateLockwarden(theLwConnection *record);

    // Staff directory: (re)builds the "Orvalis" branch from `host`; refused while a load runs.
    void buildStaffTree(const QString &host);

    // Quitting: the window is hidden and inert at once, every wait of a running command or
    // worker ends, and the event loop is told to end.
    void beginQuit();

    // The fleet: lock systems, login data, polling. The fields below that name its parts are
    // views onto it.
    LockFleet *const fleet;
    // Runs the lock commands off the GUI thread.
    OperationRunner *const operations;
    // The tree row of each lock system.
    LockRows rows;

    Ui::lwStudioMainForm *ui;
    QTimer *pollTimer = nullptr;
    lwTreeWidgetItem *rootItem = nullptr;
    QList<theLwConnection *> &connections;
    theLwConnection *selectedConnection = nullptr;
    lwTreeWidgetItem *selectedItem = nullptr;
    qint64 &loginUserNumber;
    SecretString &loginPassword;
    std::atomic<int> &runningWorkers;
    bool listChanged = false;
    bool &distributing;
    bool closeRefused = false;
    bool memberViewBusy = false;
    StaffBranch *staffBranch = nullptr;     // the "Orvalis" row and the directory client
    FleetHealthView *healthView = nullptr;  // counts, since when, notices (status bar)
    PersonSearchView *searchView = nullptr; // search dock, access overview, access report

public Q_SLOTS:
    void closeProgram();
    void newLockwarden();
    void update();
    void treeItemSelectionChanged();
    void treeContext(const QPoint &pos);
    void contextOpenInBrowser();
    void contextDeleteLw();
    void contextAnotherPassword();
    void contextReload();
    void contextUnify();
    void contextDoKF();
    void contextDoKFAll();
    void newLgInData();
    void chgPasswd();
    void loadHosts();
    void saveHosts();
    void webConfiguration();
    void webMembers();
    void webCalendar();
    void webLog();
    void deleteAll();
    void showInfo();
    void loadOrvalis();
    void stdRights();
    void unifyAll();
    void lwPdf();
    void ovMemberIsDropped(lwTreeWidgetItem *member, lwTreeWidgetItem *lock);
    void contextTrustCertificate();
    // Releases every lock user of the selected lock system who needs a remote release.
    void contextReleaseAllLockUsers();
    void showAuditLog();
    // "Soll-Zustand abgleichen...": the one window for desired-state files.
    void showDesiredState();
    // "Vier-Augen-Prinzip...": which actions need a second person.
    void showDualControl();
    // "Berechtigungsprüfung...": the open access review, or a new one for every lock system
    // or the ones selected in the tree.
    void showReview();
    ReviewNotice *reviewNotice() const { return m_reviewNotice; }
    // Whether the tree's painting is held back for a burst of row changes (and will be let
    // through when it ends).
    bool treePaintHeld() const;

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void connectCommands();
    void connectFleet();
    // A poll read `record`: its branch is rebuilt from `snap`.
    void showSystem(theLwConnection *record, const LockRowSnapshot &snap);
    // A liveness check found `record` still there.
    void systemStillThere(theLwConnection *record);
    // Shows `row` (a row that a rebuild left or put in place of the shown one) in the detail
    // pane, or the empty pane when it is null.
    void showRebuiltRow(QTreeWidgetItem *row);
    void showLockSystemMenu(const QPoint &globalPos);

    bool m_startupCancelled = false;
    QStandardItemModel *m_settingsModel = nullptr;
    QPointer<AuditViewer> m_auditViewer;
    QPointer<DesiredStateWindow> m_desiredState;
    QPointer<ReviewWindow> m_review;
    ReviewNotice *m_reviewNotice = nullptr;
    PaintPacer *m_treePaint = nullptr; // the tree's painting while polls change its rows
};
