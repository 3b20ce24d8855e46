#pragma once

#include "app/SecretString.h"
#include "locks/LockRowSnapshot.h"
#include "locks/PollWorkerTracker.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>

namespace Ui {
class lwStudioMainForm;
}

class AuditViewer;
class QApplication;
class QStandardItemModel;
class QTimer;
class FleetHealthView;
class LockwardenConnection;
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
    // The worker's part: reads the lock system and returns the rows to show.
    static LockRowSnapshot readLockwarden(theLwConnection *record, PollWorkerTracker &workers);

    // Staff directory: (re)builds the "Orvalis" branch from `host`; refused while a load runs.
    void buildStaffTree(const QString &host);

    // Largest number of polling workers seen at once, and how often a lock system was found
    // in two workers (never, if the scheduler is right).
    int peakWorkers() const { return m_workers->stats().peak; }
    int workerOverlaps() const { return m_workers->stats().overlaps; }

    // What the polling workers cost so far, summed over all runs: time from being started
    // until a pool thread took them (queued), time on the pool thread (running) and the CPU
    // time of that thread while it ran. Running time without CPU time is time a pool thread
    // sat waiting for the lock's replies.
    using PollWorkerStats = PollWorkerTracker::Stats;
    PollWorkerStats pollWorkerStats() const { return m_workers->stats(); }

    // Quitting: the window is hidden and inert at once, every wait of a running command or
    // worker ends, and the event loop is told to end.
    void beginQuit();

    Ui::lwStudioMainForm *ui;
    QTimer *pollTimer = nullptr;
    lwTreeWidgetItem *rootItem = nullptr;
    QList<theLwConnection *> connections;
    theLwConnection *selectedConnection = nullptr;
    lwTreeWidgetItem *selectedItem = nullptr;
    qint64 loginUserNumber = 0;
    SecretString loginPassword; // overwritten in memory when replaced and at exit
    std::atomic<int> runningWorkers{0};
    bool listChanged = false;
    bool distributing = false;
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
    void showAuditLog();

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void connectCommands();
    void finishUpdate(theLwConnection *record, const LockRowSnapshot &snap);
    // Whether an online system is due for the question whether it is still there.
    bool livenessDue(const theLwConnection *record, qint64 nowMs);
    // Pool thread: true when the box still knows the session; else it reconnects (blocking).
    static bool stillThere(LockwardenConnection *connection);
    void finishCheck(theLwConnection *record);
    // Shows `row` (a row that a rebuild left or put in place of the shown one) in the detail
    // pane, or the empty pane when it is null.
    void showRebuiltRow(QTreeWidgetItem *row);
    void showLockSystemMenu(const QPoint &globalPos);

    bool m_startupCancelled = false;
    QList<theLwConnection *> m_removed; // detached lock systems, released with the window
    QStandardItemModel *m_settingsModel = nullptr;
    std::shared_ptr<PollWorkerTracker> m_workers;
    // When each lock system was last rebuilt or answered a check (steady clock, ms).
    QHash<const theLwConnection *, qint64> m_lastSeenMs;
    QPointer<AuditViewer> m_auditViewer;
};
