#pragma once

#include "util/Wait.h"

#include <QDeadlineTimer>

#include <mutex>
#include <thread>

// Lets one operation at a time run blocking requests on one API client. The holder may enter
// again from its own code (an operation built from other operations). Its thread may not enter
// again from inside one of its waits (an event handler running while the holder waits with the
// event loop turning): that is a second operation, and it is refused at once as busy.
class LwOperationSlot {
public:
    enum Result : int { Taken = 0, Busy = 1, Quitting = 2 };

    // Takes the slot, waiting for another thread's operation until `deadline` (on the GUI
    // thread with the event loop turning, so the window stays live).
    Result acquire(QDeadlineTimer deadline);
    // Takes the slot only when that needs no wait (no event loop turns): Busy while another
    // operation holds it.
    Result tryAcquire();
    // Gives up one level.
    void release();
    // Whether an operation holds the slot right now.
    bool isHeld() const;

private:
    enum Attempt { Got, OtherThread, OwnThreadReentered };
    Attempt tryTake();

    mutable std::mutex m_mutex;
    std::thread::id m_owner;
    int m_ownerWaitDepth = 0;
    int m_depth = 0;
    Wait m_freed;
};
