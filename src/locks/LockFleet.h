#pragma once

#include "locks/LockRowSnapshot.h"
#include "locks/PollWorkerTracker.h"
#include "settings/SecretString.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class FleetHealth;
class LockwardenConnection;
struct theLwConnection;

// The fleet of lock systems the console manages, without any widget: the records and their
// connections, the console's login data, the poll scheduler with its statistics, and the
// fleet's health. Lives on the GUI thread; its polling workers run on pool threads and hand
// their results back to it. Views learn of every change through its signals.
//
// Scheduling: a system whose status changed waits in a queue; at most `maxWorkers` workers run
// at once, never two for one system, and when one ends the next waiting system starts at once.
// The tick (poll()) takes in the changes reported since and asks online systems that nothing
// has asked for a while whether they are still there; its work grows with the systems that
// changed or are due, not with the size of the fleet.
class LockFleet : public QObject {
    Q_OBJECT
public:
    static constexpr int maxWorkers = 6;
    // An online lock system that nothing has asked for this long (protocol time) is asked
    // whether its session still stands.
    static constexpr qint64 livenessMs = 60000;

    // What a worker reads of an online system: its whole member table (the console's tree),
    // or only the number of its active lock users (a status report).
    enum class Reading { Members, ActiveCount };
    void setReading(Reading reading) { m_reading = reading; }
    // Systems added from now on close each connection after its answer (see
    // LwTcpApi::setCloseConnections).
    void setCloseConnections(bool on) { m_closeConnections = on; }

    struct Login {
        qint64 userNumber = 0;
        SecretString password; // overwritten in memory when replaced and at exit
    };

    explicit LockFleet(QObject *parent = nullptr);
    ~LockFleet() override;

    Login &login() { return m_login; }

    // The lock systems in list order. The list is the fleet's: change it only through add()
    // and remove().
    QList<theLwConnection *> &systems() { return m_systems; }
    const QList<theLwConnection *> &systems() const { return m_systems; }
    bool contains(const theLwConnection *record) const;
    // The record of `connection` while it is in the list, else null.
    theLwConnection *find(const LockwardenConnection *connection) const;

    // Adds "host" or "host:port" with the console's login data; the system starts connecting.
    theLwConnection *add(const QString &hostSpec);
    // Adds a whole list: the first listBatch systems at once, the rest a batch per turn of the
    // event loop, so that a list of thousands does not hold up the window. Systems still
    // waiting are part of the list for storeHostList(); remove() and add() leave them waiting,
    // removeAll() drops them.
    void addList(const QStringList &hostSpecs);
    static constexpr int listBatch = 25;
    // Systems of a list given to addList() not added yet.
    int waitingToBeAdded() const { return int(m_toAdd.size()); }
    // Takes a system out of the list. Its box is not asked anything any more, at once. Its
    // record is freed (systemFreed first) at a later tick once no worker uses it and no command
    // can still hold it: when the tick runs outside every wait and dialog of the GUI thread.
    void remove(theLwConnection *record);
    void removeAll();
    // While held (any number of times), no record of a removed system is freed: a command
    // running on another thread may still use it. GUI thread.
    void holdRecords() { ++m_recordHolds; }
    void releaseRecords() { --m_recordHolds; }
    // Removed systems whose records are not freed yet.
    int retiredCount() const { return int(m_retired.size()); }
    // Writes the list to the settings (the list the console starts with).
    void storeHostList() const;

    // A staff member is being copied onto every lock system; the console asks before quitting.
    bool &distributing() { return m_distributing; }

    FleetHealth &health() { return *m_health; }
    // The key under which the health of `record` is kept (its connection; a list may name the
    // same box twice).
    static QString keyOf(const theLwConnection *record);

    // The tick: starts workers for systems that changed and liveness checks that are due.
    void poll();
    // Reads `record` on the calling thread, as a worker counted with the pool's, and hands the
    // rows to the fleet's thread.
    void updateLockwarden(theLwConnection *record);
    // The worker's part: reads the lock system and returns the rows to show.
    static LockRowSnapshot readLockwarden(theLwConnection *record, PollWorkerTracker &workers,
                                          Reading reading = Reading::Members);

    // At most `jobs` workers from now on (1 to maxJobs; the pool is widened to match). A fleet
    // without a window may read more systems at once than the console's maxWorkers.
    static constexpr int maxJobs = 32;
    void setWorkerLimit(int jobs);

    std::atomic<int> &runningWorkers() { return m_running; }
    PollWorkerTracker::Stats workerStats() const { return m_workers->stats(); }

    // Ends every worker's waits, hands nothing more to this object and waits at most
    // `deadlineMs` (real time) for the workers; false when one still runs. Records are freed
    // with the fleet only after every worker ended.
    bool shutdown(int deadlineMs);

Q_SIGNALS:
    void systemAdded(theLwConnection *record);
    void systemRemoved(theLwConnection *record);
    void cleared();
    // The record of a removed system is about to be freed; nothing may use it afterwards.
    void systemFreed(theLwConnection *record);
    // Every system of the list given to addList() is added.
    void listAdded();
    // A worker started reading `record`; its rows will be rebuilt.
    void pollStarted(theLwConnection *record);
    // A worker read `record`: the rows to show. Health is already updated.
    void systemRead(theLwConnection *record, const LockRowSnapshot &snap);
    // An online system answered the question whether it is still there; its rows stand.
    void systemChecked(theLwConnection *record);

private:
    void takeChanges();
    void startWaiting();
    void startWorker(theLwConnection *record, bool check);
    void finishRead(theLwConnection *record, const LockRowSnapshot &snap);
    void finishCheck(theLwConnection *record);
    void finishSkippedCheck(theLwConnection *record);
    void workerEnded(theLwConnection *record);
    void touch(theLwConnection *record, qint64 nowMs);
    void forget(theLwConnection *record);
    // Stops the removed system's traffic and keeps its record until it can be freed.
    void retire(theLwConnection *record);
    void freeRetired();
    void observe(theLwConnection *record, const LockRowSnapshot &snap);
    int workerLimit() const;
    void addWaiting();

    Login m_login;
    std::vector<std::unique_ptr<theLwConnection>> m_records; // every record not freed yet
    std::vector<theLwConnection *> m_retired;                // removed, not freed yet
    QList<theLwConnection *> m_systems;
    QHash<const LockwardenConnection *, theLwConnection *> m_byConnection;
    FleetHealth *m_health;
    std::shared_ptr<PollWorkerTracker> m_workers;
    std::atomic<int> m_running{0};
    int m_recordHolds = 0;
    int m_maxWorkers = maxWorkers;
    Reading m_reading = Reading::Members;
    bool m_closeConnections = false;
    bool m_distributing = false;
    bool m_shutDown = false;
    bool m_idle = true;
    std::deque<QString> m_toAdd; // the rest of a list given to addList()
    QTimer *m_addTimer;

    // Connections whose status changed, reported from any thread. Shared with the status
    // flags' listeners, which a connection that outlives the fleet may still call.
    struct Changes {
        std::mutex mutex;
        std::vector<const LockwardenConnection *> connections;
    };
    std::shared_ptr<Changes> m_changes = std::make_shared<Changes>();
    // Systems waiting for a worker, in the order they changed (GUI thread).
    std::deque<theLwConnection *> m_waiting;
    QSet<const theLwConnection *> m_queued;
    // When each system was last rebuilt or answered a check, oldest first (steady clock, ms).
    std::multimap<qint64, theLwConnection *> m_seen;
    QHash<const theLwConnection *, std::multimap<qint64, theLwConnection *>::iterator> m_seenAt;
};
