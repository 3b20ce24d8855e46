#include "LwOperationSlot.h"

bool LwOperationSlot::tryAcquire() {
    std::lock_guard locker(m_mutex);
    const std::thread::id self = std::this_thread::get_id();
    if (m_depth > 0 && m_owner != self) {
        return false;
    }
    m_owner = self;
    ++m_depth;
    return true;
}

void LwOperationSlot::acquire() {
    std::unique_lock locker(m_mutex);
    const std::thread::id self = std::this_thread::get_id();
    m_freed.wait(locker, [&] { return m_depth == 0 || m_owner == self; });
    m_owner = self;
    ++m_depth;
}

bool LwOperationSlot::release() {
    bool freed = false;
    {
        std::lock_guard locker(m_mutex);
        if (m_depth > 0 && --m_depth == 0) {
            m_owner = std::thread::id();
            freed = true;
        }
    }
    if (freed) {
        m_freed.notify_all();
    }
    return freed;
}
