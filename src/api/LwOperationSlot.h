#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// Lets one thread at a time run blocking operations on one API client. The holder may enter
// again (an operation built from other operations, or an event handler that runs while the
// holder's thread waits with its event loop turning).
class LwOperationSlot {
public:
    // Takes the slot when it is free or already held by the calling thread.
    bool tryAcquire();
    // Waits on a condition variable until the slot can be taken. Only for threads that have no
    // event loop to keep turning.
    void acquire();
    // Gives up one level; returns true when the slot became free.
    bool release();

private:
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::thread::id m_owner;
    int m_depth = 0;
};
