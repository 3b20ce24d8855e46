/*
 * Measures event-loop stalls with a 10 ms precise timer. Each tick() takes the time since the
 * previous tick minus 10 ms as its lateness, counts it against the stall limits and charges it to
 * every activity named since the previous tick.
 */
#include "SoakHeartbeat.h"

#include <algorithm>

SoakHeartbeat::SoakHeartbeat() {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
}

void SoakHeartbeat::start() {
    m_run.start();
    m_last.start();
    m_during = {m_activity};
    m_timer.start();
}

void SoakHeartbeat::stop() {
    // A last tick before stopping records the stall that ran up to the stop.
    tick();
    m_timer.stop();
}

void SoakHeartbeat::setActivity(const QString &activity) {
    m_activity = activity;
    if (!m_during.contains(activity))
        m_during << activity;
}

void SoakHeartbeat::tick() {
    // Example: a tick that comes 65 ms after the previous one is 55 ms late and counts as a stall
    // over 50 ms only.
    const double late = std::max(0.0, double(m_last.nsecsElapsed()) / 1e6 - intervalMs);
    m_last.start();
    ++m_ticks;
    const QList<int> limits = stallLimitsMs();
    for (int i = 0; i < limits.size(); ++i) {
        if (late > limits[i])
            ++m_over[i];
    }
    for (const QString &activity : std::as_const(m_during))
        m_byActivity[activity] = std::max(m_byActivity.value(activity), late);
    if (late > m_worst) {
        m_worst = late;
        m_worstActivity = m_during.join(QStringLiteral(" / "));
        m_worstAt = double(m_run.elapsed()) / 1000.0;
    }
    // The list restarts with the activity that is still running, so that activity is also charged
    // for the next interval.
    m_during = {m_activity};
}
