#pragma once

#include <QObject>
#include <QThreadPool>

class LockFleet;
class LockOperation;

// Runs the fleet's lock commands: each operation on a worker thread of its own pool, while the
// thread that started it stays free. Records of removed lock systems stay allocated while an
// operation runs. Lives on the thread that starts the operations.
class OperationRunner : public QObject {
    Q_OBJECT
public:
    explicit OperationRunner(LockFleet &fleet, QObject *parent = nullptr);
    // Cancels what still runs and waits for it (see shutdown()).
    ~OperationRunner() override;

    // Takes `operation` over and starts it; connect to its signals before. The operation is
    // deleted after its finished() has been delivered. Returns `operation`.
    LockOperation *start(LockOperation *operation);
    int running() const { return m_running; }
    // Cancels every running operation.
    void cancelAll();
    // Cancels every running operation and waits at most `deadlineMs` (real time, without
    // turning the event loop) for their threads; false when one still runs.
    bool shutdown(int deadlineMs);

    // Most operations running at once; more wait for a thread. An operation's thread mostly
    // sleeps while its lock system answers (the network thread does the work), so a desired
    // state applied to hundreds of systems keeps nearly all of them in flight at once, as one
    // manager sending every box's statements would, and the network thread takes many answers
    // per wake-up. A waiting thread costs little resident memory (its stack's touched pages);
    // the bound keeps a fleet of thousands from starting thousands of threads.
    static constexpr int maxThreads = 256;

Q_SIGNALS:
    // The last running operation finished.
    void idle();

private:
    void ended(LockOperation *operation);

    LockFleet &m_fleet;
    QThreadPool m_pool;
    QList<LockOperation *> m_operations;
    int m_running = 0;
};
