/*
 * Provides the wait-until-condition primitive used across the console. until() tests the
 * condition, then either runs a nested QEventLoop (waitOnEvents) or sleeps on a condition variable
 * (waitBlocking). notify() wakes both kinds: it bumps a counter and signals the condition variable
 * for blocking waiters, and it posts a queued quit to every registered loop. A process-wide
 * quitting flag and a registry of live Wait objects let beginQuit() wake every wait at once. A
 * thread-local counter tracks how deeply the calling thread is nested in event-loop waits.
 */
#include "Wait.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <set>

namespace {

// Set once by beginQuit() and cleared only by resetQuitting(); read without any lock from every
// thread.
std::atomic<bool> quittingFlag{false};

// Every live Wait, so that beginQuit() can wake each one.
std::mutex registryMutex;
// A function-local static, built on first use; every access is made under registryMutex.
std::set<Wait *> &registry() {
    static std::set<Wait *> waits;
    return waits;
}

// Raised around each exec() in waitOnEvents() and for the lifetime of each NestedLoop, per thread.
thread_local int loopDepth = 0;

bool eventLoopThread() {
    QThread *current = QThread::currentThread();
    const QCoreApplication *app = QCoreApplication::instance();
    // A thread counts as an event-loop thread if it is the application's thread or is already
    // inside a running loop; a plain worker thread falls through to the blocking path.
    return (app && current == app->thread()) || current->loopLevel() > 0;
}

} // namespace

Wait::Wait() {
    std::lock_guard locker(registryMutex);
    registry().insert(this);
}

Wait::~Wait() {
    std::lock_guard locker(registryMutex);
    registry().erase(this);
}

void Wait::notify() {
    std::lock_guard locker(m_mutex);
    // The counter lets waitBlocking() see a notification that lands between its condition test and
    // its wait, so the wake is not lost.
    ++m_notifications;
    for (QEventLoop *loop : m_loops) {
        // Queued: the loop belongs to the waiting thread, and a quit sent before its exec()
        // starts would be lost. The posted call goes with the loop if the wait ends first.
        QMetaObject::invokeMethod(
            loop,
            [loop] {
                // Marks this quit as ours, so waitOnEvents() can tell it from a quit made by the
                // application.
                loop->setProperty("lwWoken", true);
                loop->quit();
            },
            Qt::QueuedConnection);
    }
    // Wakes blocking waiters; they compare the counter against their snapshot.
    m_changed.notify_all();
}

Wait::Result Wait::until(QDeadlineTimer deadline, const std::function<bool()> &done,
                         const QObject *context, Mode mode) {
    // The condition comes first, so an already true condition returns Done even while quitting or
    // in Shutdown mode.
    if (done())
        return Done;
    // Shutdown never processes events and ignores the quitting flag.
    if (mode == Shutdown)
        return waitBlocking(deadline, done, false);
    if (quitting())
        return Quitting;
    // NoEvents, or a thread without an event loop, takes the condition-variable path.
    if (mode != NoEvents && eventLoopThread())
        return waitOnEvents(deadline, done, context, mode);
    return waitBlocking(deadline, done, true);
}

Wait::Result Wait::waitOnEvents(const QDeadlineTimer &deadline, const std::function<bool()> &done,
                                const QObject *context, Mode mode) {
    QEventLoop loop;
    bool timedOut = false;
    bool gone = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    if (context) {
        QObject::connect(context, &QObject::destroyed, &loop, [&] {
            gone = true;
            loop.quit();
        });
    }
    {
        std::lock_guard locker(m_mutex);
        m_loops.push_back(&loop);
    }
    const auto flags =
        mode == NoUserInput ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
    Result result = TimedOut;
    // Each pass re-tests the exits; exec() ends by the timer, by notify(), by the context's
    // destruction or by an outside quit.
    for (;;) {
        if (done()) {
            result = Done;
            break;
        }
        if (quitting()) {
            result = Quitting;
            break;
        }
        if (deadline.hasExpired()) {
            result = TimedOut;
            break;
        }
        // QTimer takes an int, so the remaining time is clamped to 1..INT_MAX ms; a 0 ms remainder
        // becomes a 1 ms shot. With a forever deadline no timer runs and only a wake or quit ends
        // exec().
        if (!deadline.isForever())
            limit.start(int(std::clamp<qint64>(deadline.remainingTime(), 1, INT_MAX)));
        // Both markers are reset before each exec(), so after it returns they describe only that
        // run.
        timedOut = false;
        loop.setProperty("lwWoken", false);
        // Handlers that run inside exec() see the raised depth.
        ++loopDepth;
        loop.exec(flags);
        --loopDepth;
        if (gone) {
            result = ContextGone;
            break;
        }
        if (!timedOut && !loop.property("lwWoken").toBool()) {
            // Nobody of ours ended the loop: the application is quitting, and from now on
            // every event loop on this thread would return at once.
            beginQuit();
            result = Quitting;
            break;
        }
    }
    std::lock_guard locker(m_mutex);
    m_loops.erase(std::remove(m_loops.begin(), m_loops.end(), &loop), m_loops.end());
    return result;
}

Wait::Result Wait::waitBlocking(const QDeadlineTimer &deadline, const std::function<bool()> &done,
                                bool endsOnQuit) {
    using Clock = std::chrono::steady_clock;
    // The deadline is converted once into a steady_clock end point; forever maps to max(), and a
    // negative remainder is clamped to 0.
    const Clock::time_point end =
        deadline.isForever()
            ? Clock::time_point::max()
            : Clock::now() +
                  std::chrono::milliseconds(std::max<qint64>(0, deadline.remainingTime()));
    for (;;) {
        unsigned seen;
        {
            std::lock_guard locker(m_mutex);
            // The snapshot is taken before done() runs, so any notify() after the test changes the
            // counter and the predicate passes at once.
            seen = m_notifications;
        }
        // The condition is tested without this wait's lock: it may take locks of its own that
        // the notifying side holds while it changes state.
        if (done())
            return Done;
        if (endsOnQuit && quitting())
            return Quitting;
        std::unique_lock locker(m_mutex);
        // A predicate guards against spurious wake-ups and also ends the wait on quitting when
        // endsOnQuit is set.
        const auto changed = [&] { return m_notifications != seen || (endsOnQuit && quitting()); };
        if (end == Clock::time_point::max()) {
            m_changed.wait(locker, changed);
        } else if (!m_changed.wait_until(locker, end, changed)) {
            locker.unlock();
            // After a timeout the condition is tested once more, outside the lock, so a condition
            // that became true at the deadline still counts as Done.
            return done() ? Done : TimedOut;
        }
    }
}

void Wait::beginQuit() {
    // exchange() lets only the first caller notify; later calls return at once.
    if (quittingFlag.exchange(true))
        return;
    std::lock_guard locker(registryMutex);
    // Holding registryMutex here stops a Wait's destructor from removing it mid-loop.
    for (Wait *wait : registry())
        wait->notify();
}

bool Wait::quitting() {
    return quittingFlag.load();
}

void Wait::resetQuitting() {
    quittingFlag.store(false);
}

int Wait::depth() {
    return loopDepth;
}

// Counts like an event-loop wait, so depth() also covers modal loops.
Wait::NestedLoop::NestedLoop() {
    ++loopDepth;
}

Wait::NestedLoop::~NestedLoop() {
    --loopDepth;
}
