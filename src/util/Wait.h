#pragma once

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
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
    // The signal may come on any thread: a notification still running there when this wait
    // ends touches only the wake-up state it shares, which outlives the wait.
    template <typename Sender, typename Signal>
    QMetaObject::Connection notifyOn(const Sender *sender, Signal signal) {
        return QObject::connect(
            sender, signal, &m_receiver, [state = m_state] { state->notify(); },
            Qt::DirectConnection);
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

    // What a notification changes. Shared with the connections of notifyOn(), which may still
    // be running on another thread while this wait is destroyed.
    struct State {
        void notify();

        std::mutex mutex;
        std::condition_variable changed;
        // Event loops of the waits running on event-loop threads; notify() wakes each.
        std::vector<QEventLoop *> loops;
        unsigned notifications = 0;
    };
    const std::shared_ptr<State> m_state = std::make_shared<State>();
    // Owns the signal connections made by notifyOn() and forSignal().
    QObject m_receiver;
};
