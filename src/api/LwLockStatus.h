#pragma once

#include "LwConstants.h"
#include "LwLoginData.h"

#include "ChangeFlag.h"

#include <atomic>
#include <mutex>

class LwTcpApi;

// Plain copy of everything a lock system's status block holds (apart from the two
// cross-thread flags). Readers on any thread take one with LwLockStatus::values().
struct LwStatusValues {
    LwLoginData login;
    QString version;
    bool dualConfActive = false;
    bool onlySsl = false;
    QString serverName;
    QString hardwareCode;
    int numberOfLocks = 0;
    int ipboxVersion = 0;
    int dvVersion = 0;
    int state = LW_STATE_OK;
    bool versionOk = false;
    bool ready = false;
    QString session;
};

// The status block of one lock system. Written by its API client (under the block's lock); read
// from any thread through values() or the single-field getters, which never see a half-written
// text. `changed` and `updating` are atomics shared with the poller.
class LwLockStatus {
public:
    LwStatusValues values() const {
        std::lock_guard locker(m_mutex);
        return m_values;
    }
    LwLoginData login() const { return read(&LwStatusValues::login); }
    QString host() const { return login().host; }
    int port() const { return login().port; }
    QString serverName() const { return read(&LwStatusValues::serverName); }
    QString session() const { return read(&LwStatusValues::session); }
    int numberOfLocks() const { return read(&LwStatusValues::numberOfLocks); }
    int state() const { return read(&LwStatusValues::state); }
    bool ready() const { return read(&LwStatusValues::ready); }
    bool onlySsl() const { return read(&LwStatusValues::onlySsl); }

    LwTcpApi *owner() const { return m_owner.load(); }

    // A reply changed what the tree must show; cleared by the status poller.
    ChangeFlag changed;
    // A polling worker is running for this lock system.
    std::atomic<bool> updating{false};

private:
    friend class LwTcpApi;

    template <typename T> T read(T LwStatusValues::*field) const {
        std::lock_guard locker(m_mutex);
        return m_values.*field;
    }
    // Runs `change` on the fields under the block's lock.
    template <typename F> void write(F change) {
        std::lock_guard locker(m_mutex);
        change(m_values);
    }

    mutable std::mutex m_mutex;
    LwStatusValues m_values;
    std::atomic<LwTcpApi *> m_owner{nullptr};
};
