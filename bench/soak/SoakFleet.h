#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class LockboxSim;
class QTimer;

// The stand-in lock systems of the soak run and the faults they play. Everything that talks to
// the stand-ins (fault switches, kills and restarts, database repairs, request counts) runs on
// the fleet's own thread: those calls block on loopback sockets and would otherwise be measured
// as stalls of the console's GUI thread.
//
// One lockbox-sim process serves most boxes: healthy ones, ones that flap between answering and
// not answering (no reply / dropped connection, switched through the control endpoint) and
// permanently faulted ones (garbage, answers far beyond the watchdog's limit, login refused). A
// second process serves a few boxes and is killed (SIGKILL) and started again periodically.
class SoakFleet : public QObject {
    Q_OBJECT
public:
    enum Role { Healthy, Flapping, Restarting, Garbage, Slow, LoginRefused };

    struct Box {
        Role role = Healthy;
        quint16 port = 0; // HTTPS port on 127.0.0.1
    };

    struct Plan {
        int boxes = 50;
        int flapping = 8;   // of the first process, switched by faults
        int restarting = 5; // served by the second process
        int garbage = 3;
        int slow = 2;
        int loginRefused = 2;
        int members = 40;     // seeded per box
        int flapPeriodS = 40; // every flapping box is down for flapDownS of each period
        int flapDownS = 15;
        int slowReplyMs = 20000; // far beyond the scaled watchdog limit
        bool kills = true;       // the second process killed and restarted periodically
    };

    explicit SoakFleet(const Plan &plan);
    ~SoakFleet() override;

    // Starts both stand-ins on the fleet thread and waits for them; false with `error`.
    bool start(QString *error);
    // Ends the fault schedule and counts the API requests the stand-ins served (requestsServed).
    void finish();
    // Stops the stand-ins (after finish() when the count is wanted).
    void stop();

    QList<Box> boxes() const { return m_boxes; }
    static QString roleName(Role role);

    // Posted to the fleet thread: boxes whose administrator password is not `password` (a
    // password cycle met them while they flapped) get it back, so they stay usable.
    void repairPasswords(const QString &password);

    // Counters, readable from any thread.
    std::atomic<int> faultSwitches{0};
    std::atomic<int> kills{0};
    std::atomic<int> restarts{0};
    std::atomic<int> restartFailures{0};
    std::atomic<int> unexpectedExits{0}; // the first process ended on its own
    std::atomic<int> controlFailures{0};
    std::atomic<int> passwordRepairs{0};
    std::atomic<qint64> requestsServed{0}; // set by finish()

private:
    void setUp(QString *error, bool *ok);
    void tick();
    void tearDown();
    // Box index within its process for fleet index `i`.
    bool inSecond(int i) const { return i >= m_firstCount; }
    void setFlapDown(int i, bool down, int cycle);
    void setSecondDown(bool down);
    qint64 countRequests(LockboxSim &sim, int boxes);

    Plan m_plan;
    int m_firstCount = 0;
    QList<Box> m_boxes;
    QThread m_thread;
    // Owned by the fleet thread.
    std::unique_ptr<LockboxSim> m_first;
    std::unique_ptr<LockboxSim> m_second;
    QTimer *m_timer = nullptr;
    qint64 m_seconds = 0;
    QList<bool> m_flapDown;
    bool m_secondDown = false;
    qint64 m_secondRequests = 0; // counted before each kill
};
