/*
 * Grants one API client's slot to one operation at a time. tryTake, under the mutex, records the
 * owning thread and its Wait depth at the first take, and counts nested takes. acquire waits on
 * m_freed until a retry no longer reports another thread. release wakes that wait only when the
 * count falls back to zero.
 */
#include "LwOperationSlot.h"

LwOperationSlot::Attempt LwOperationSlot::tryTake() {
    std::lock_guard locker(m_mutex);
    const std::thread::id self = std::this_thread::get_id();
    if (m_depth == 0) {
        m_owner = self;
        m_ownerWaitDepth = Wait::depth();
        m_depth = 1;
        return Got;
    }
    if (m_owner != self)
        return OtherThread;
    // A different depth means this call comes from inside one of the holder's own waits, so it
    // does not nest.
    if (Wait::depth() != m_ownerWaitDepth)
        return OwnThreadReentered;
    ++m_depth;
    return Got;
}

LwOperationSlot::Result LwOperationSlot::acquire(QDeadlineTimer deadline) {
    Attempt attempt = tryTake();
    if (attempt == Got)
        return Taken;
    if (attempt == OwnThreadReentered)
        return Busy; // the holder waits further up this very thread: waiting here never ends
    const Wait::Result waited = m_freed.until(deadline, [&] {
        attempt = tryTake();
        return attempt != OtherThread;
    });
    if (waited == Wait::Done)
        return attempt == Got ? Taken : Busy;
    return waited == Wait::Quitting ? Quitting : Busy;
}

LwOperationSlot::Result LwOperationSlot::tryAcquire() {
    return tryTake() == Got ? Taken : Busy;
}

void LwOperationSlot::release() {
    bool freed = false;
    {
        std::lock_guard locker(m_mutex);
        if (m_depth > 0 && --m_depth == 0) {
            m_owner = std::thread::id();
            freed = true;
        }
    }
    if (freed)
        m_freed.notify();
}

bool LwOperationSlot::isHeld() const {
    std::lock_guard locker(m_mutex);
    return m_depth > 0;
}
