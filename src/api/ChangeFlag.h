#pragma once

#include <atomic>
#include <functional>
#include <utility>

// "A reply changed what the tree must show": an atomic flag that also tells a listener each
// time it goes from clear to set, so the poller learns of changed lock systems without asking
// every one of them on every tick. The listener is set once on the owner's thread before the
// flag is shared with other threads, and may be called from any thread.
class ChangeFlag {
public:
    ChangeFlag &operator=(bool on) {
        store(on);
        return *this;
    }
    void store(bool on) {
        if (m_on.exchange(on) != on && on && m_listener)
            m_listener();
    }
    bool load() const { return m_on.load(); }
    operator bool() const { return load(); }

    void setListener(std::function<void()> listener) { m_listener = std::move(listener); }

private:
    std::atomic<bool> m_on{false};
    std::function<void()> m_listener;
};
