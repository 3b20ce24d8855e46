#pragma once

// Small helpers shared by the benchmarks: timing, order statistics, a GUI-thread heartbeat and
// the result rows that bench/run collects into one table.
//
// Every result is printed as one Markdown table row starting with "| ":
//     | measurement | figure | reference | ratio | goal | met |
// Absolute times drift on a shared machine; the ratio against a reference measured in the same
// run is what to compare between runs.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace Bench {

inline double msSince(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Fastest of `runs` runs of `work`, in milliseconds.
template <typename F> double bestMs(F &&work, int runs = 5) {
    double best = std::numeric_limits<double>::max();
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, msSince(timer));
    }
    return best;
}

// CPU time of the calling thread so far, in milliseconds: unlike wall-clock time it does not
// count the time the thread waits while other processes of a shared machine run.
inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Least thread CPU time of `runs` runs of `work`, in milliseconds.
template <typename F> double bestCpuMs(F &&work, int runs = 5) {
    double best = std::numeric_limits<double>::max();
    for (int r = 0; r < runs; ++r) {
        const double start = threadCpuMs();
        work();
        best = std::min(best, threadCpuMs() - start);
    }
    return best;
}

// The p-th quantile (0..1) of `values` by the nearest-rank rule.
inline double quantile(std::vector<double> values, double p) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::max(1.0, p * double(values.size()) + 0.999999)) - 1;
    return values[std::min(rank, values.size() - 1)];
}

inline QString ms(double value) {
    return QString::number(value, 'f', value < 10 ? 3 : 1) + " ms";
}

inline QString ratio(double value) {
    return QString::number(value, 'f', 2) + " ×";
}

// A field of /proc/self/status as a number ("Threads", "VmHWM" in kB), or -1.
inline qint64 processStatus(const char *field) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key)) {
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// The number of threads of this process: the entries of /proc/self/task, or -1. Much cheaper
// than reading "Threads" from /proc/self/status (no text made or parsed, nothing allocated),
// so a thread sampling it every few milliseconds takes little from the process it measures.
inline qint64 threadCount() {
    const int fd = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    alignas(8) char buffer[8192];
    qint64 n = 0;
    long got = 0;
    while ((got = syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0) {
        for (long at = 0; at < got;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            n += entry->d_name[0] != '.' ? 1 : 0;
            at += entry->d_reclen;
        }
    }
    close(fd);
    return got < 0 ? -1 : n;
}

// One result row. `reference` may be empty for figures that stand on their own.
inline void row(const QString &measurement, const QString &figure, const QString &reference,
                const QString &ratioText, const QString &goal, bool met) {
    std::printf("| %s | %s | %s | %s | %s | %s |\n", qPrintable(measurement), qPrintable(figure),
                qPrintable(reference.isEmpty() ? QStringLiteral("–") : reference),
                qPrintable(ratioText.isEmpty() ? QStringLiteral("–") : ratioText), qPrintable(goal),
                met ? "yes" : "**no**");
    std::fflush(stdout);
}

// A 10 ms timer on the thread that creates it; worstGapMs() is the longest time between two
// ticks (or since start) minus the interval, i.e. how late the thread's event loop ever was.
class Heartbeat : public QObject {
public:
    Heartbeat() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start() {
        m_worst = 0;
        m_worstAt = 0;
        m_since.start();
        m_last.start();
        m_timer.start();
    }
    void stop() {
        tick();
        m_timer.stop();
    }
    double worstLateMs() const { return std::max(0.0, m_worst - 10.0); }
    // When the worst gap ended, in milliseconds after start().
    double worstAtMs() const { return m_worstAt; }

private:
    void tick() {
        const double gap = msSince(m_last);
        if (gap > m_worst) {
            m_worst = gap;
            m_worstAt = msSince(m_since);
        }
        m_last.start();
    }
    QTimer m_timer;
    QElapsedTimer m_since;
    QElapsedTimer m_last;
    double m_worst = 0;
    double m_worstAt = 0;
};

// Turns the event loop until `done` holds or `limitMs` has passed (false then). Each turn sleeps
// until the next event: a loop that only polls would keep a core busy that the side being
// measured needs.
inline bool runUntil(const std::function<bool()> &done, qint64 limitMs) {
    QElapsedTimer clock;
    clock.start();
    QTimer tick; // an event now and then, so that the limit is checked
    tick.start(100);
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace Bench
