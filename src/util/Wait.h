#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

// The one way the console waits. A Wait is a wake-up point: the side that makes progress
// calls notify() (from any thread, or through notifyOn() from a signal), and a waiter tests its
// condition again. until() returns
//   - Done as soon as the condition holds,
//   - TimedOut when the deadline passes,
//   - Quitting at once when the application is quitting (before or during the wait),
//   - ContextGone when the context object is destroyed meanwhile.
// On the GUI thread (and on any thread whose event loop runs) the wait keeps that event loop
// turning, so replies, timers and repaints go on; elsewhere it blocks on a condition variable.
// Neither ever spins: every return of the underlying loop has a reason.
class Wait {
public:
    enum Result : int { Done = 0, TimedOut = 1, Quitting = 2, ContextGone = 3 };
    // How to wait on a thread that has an event loop.
    enum Mode : int {
        Events = 0,      // keep every event flowing
        NoUserInput = 1, // keep the event loop turning but hold back user input
        // No event processing, and quitting does not end the wait: for waiting, after the main
        // loop has ended, on work that ends because the application quits.
        Shutdown = 2,
        // No event processing; quitting ends the wait: for a short hand-over to a thread that
        // never waits on this one, where turning this thread's event loop would let other work
        // run in the middle of the caller's.
        NoEvents = 3,
    };

    Wait();
    ~Wait();
    Wait(const Wait &) = delete;
    Wait &operator=(const Wait &) = delete;

    // Something a waiter may be waiting for has changed. Any thread.
    void notify();

    // Connects `signal` of `sender` to notify(); the connection lives as long as this object.
    // Emitted on this wait's thread, the signal notifies at once. Emitted on another thread, the
    // notification is queued to this wait's thread and arrives through its event loop (a wait
    // in Events or NoUserInput mode): a queued call whose wait has ended is dropped, whereas a
    // direct call from another thread could still be running when the wait is destroyed.
    template <typename Sender, typename Signal>
    QMetaObject::Connection notifyOn(const Sender *sender, Signal signal) {
        return QObject::connect(
            sender, signal, &m_receiver, [this] { notify(); }, Qt::AutoConnection);
    }

    // Context for connections that must end with this wait.
    QObject *receiver() { return &m_receiver; }

    Result until(QDeadlineTimer deadline, const std::function<bool()> &done,
                 const QObject *context = nullptr, Mode mode = Events);

    // Waits for `signal` of `sender` (or for `done`, when given, to hold).
    template <typename Sender, typename Signal>
    static Result forSignal(const Sender *sender, Signal signal, QDeadlineTimer deadline,
                            const std::function<bool()> &done = {}, Mode mode = Events) {
        Wait wait;
        bool fired = false;
        QObject::connect(sender, signal, &wait.m_receiver, [&] {
            fired = true;
            wait.notify();
        });
        return wait.until(
            deadline, [&] { return fired || (done && done()); }, sender, mode);
    }

    // The application is quitting: every running and every later wait returns Quitting.
    static void beginQuit();
    static bool quitting();
    // Tests only: a new start in the same process.
    static void resetQuitting();

    // How many event-loop waits the calling thread is inside right now. Code that runs from
    // inside such a wait (an event handler) sees a higher depth than the code that waits.
    static int depth();

    // Counts a nested event loop run by other means (a modal dialog's exec()) as a wait, for
    // as long as it lives.
    class NestedLoop {
    public:
        NestedLoop();
        ~NestedLoop();
        NestedLoop(const NestedLoop &) = delete;
        NestedLoop &operator=(const NestedLoop &) = delete;
    };

private:
    Result waitOnEvents(const QDeadlineTimer &deadline, const std::function<bool()> &done,
                        const QObject *context, Mode mode);
    Result waitBlocking(const QDeadlineTimer &deadline, const std::function<bool()> &done,
                        bool endsOnQuit);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Event loops of the waits running on event-loop threads; notify() wakes each.
    std::vector<QEventLoop *> m_loops;
    unsigned m_notifications = 0;
    // Owns the signal connections made by notifyOn() and forSignal().
    QObject m_receiver;
};
