#pragma once

#include "util/Wait.h"

#include <QDeadlineTimer>
#include <QObject>

#include <atomic>
#include <functional>
#include <mutex>

// Keeps count of the polling workers that run on pool threads, sums what they cost, and hands
// their results to the fleet (LockFleet) only while the fleet exists. The fleet and every worker
// share it (std::shared_ptr), so a worker that outlives the fleet never reaches freed memory.
class PollWorkerTracker {
public:
    struct Stats {
        int runs = 0;
        int peak = 0;
        qint64 queuedNs = 0;
        qint64 runningNs = 0;
        qint64 cpuNs = 0;
        // How often a lock system was found in two workers (never, if the scheduler is right).
        int overlaps = 0;
    };

    explicit PollWorkerTracker(QObject *receiver) : m_receiver(receiver) {}

    // A worker was queued (GUI thread); `running` is how many the fleet has running now.
    void queued(int running);
    // A worker's last step on its pool thread.
    void finished(qint64 queuedNs, qint64 runningNs, qint64 cpuNs);
    void overlapped() { ++m_overlaps; }
    // Runs `fn` on the receiver's thread, unless the receiver has gone away.
    void post(std::function<void()> fn);
    // The receiver goes away: nothing is posted to it any more.
    void detach();
    // Waits, without turning the event loop, until no worker runs; false at the deadline.
    bool waitUntilIdle(QDeadlineTimer deadline);
    int live() const { return m_live.load(); }
    Stats stats() const;

private:
    std::mutex m_mutex;
    QObject *m_receiver; // guarded by m_mutex
    std::atomic<int> m_live{0};
    std::atomic<int> m_peak{0};
    std::atomic<int> m_runs{0};
    std::atomic<int> m_overlaps{0};
    std::atomic<qint64> m_queuedNs{0};
    std::atomic<qint64> m_runningNs{0};
    std::atomic<qint64> m_cpuNs{0};
    Wait m_idle;
};
