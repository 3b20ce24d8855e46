/*
 * Tracks workers with lock-free counters: queued and finished bracket each worker's life in
 * m_live, and finished also adds the worker's times and wakes waiters. post and detach share one
 * mutex, so nothing is posted once detach has returned.
 */
#include "PollWorkerTracker.h"

void PollWorkerTracker::queued(int running) {
    ++m_live;
    int peak = m_peak.load();
    // Raises m_peak only when running is larger; a failed exchange reloads peak, so concurrent
    // callers keep the largest value.
    while (running > peak && !m_peak.compare_exchange_weak(peak, running)) {
    }
}

void PollWorkerTracker::finished(qint64 queuedNs, qint64 runningNs, qint64 cpuNs) {
    m_queuedNs += queuedNs;
    m_runningNs += runningNs;
    m_cpuNs += cpuNs;
    ++m_runs;
    --m_live;
    // The notify comes after m_live drops, so waitUntilIdle's check sees the new count.
    m_idle.notify();
}

void PollWorkerTracker::post(std::function<void()> fn) {
    std::lock_guard locker(m_mutex);
    if (m_receiver)
        QMetaObject::invokeMethod(m_receiver, std::move(fn), Qt::QueuedConnection);
}

void PollWorkerTracker::detach() {
    std::lock_guard locker(m_mutex);
    m_receiver = nullptr;
}

bool PollWorkerTracker::waitUntilIdle(QDeadlineTimer deadline) {
    return m_idle.until(
               deadline, [this] { return m_live.load() == 0; }, nullptr, Wait::Shutdown) ==
           Wait::Done;
}

PollWorkerTracker::Stats PollWorkerTracker::stats() const {
    Stats stats;
    stats.runs = m_runs.load();
    stats.peak = m_peak.load();
    stats.queuedNs = m_queuedNs.load();
    stats.runningNs = m_runningNs.load();
    stats.cpuNs = m_cpuNs.load();
    stats.overlaps = m_overlaps.load();
    return stats;
}
