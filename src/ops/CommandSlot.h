#pragma once

#include "api/LwTcpApi.h"

#include <memory>

// A lock system's operation slot taken by a command. A command never waits for another
// command: while one holds the system, a second is refused at once as busy. It waits only for
// a poll reading the system, at most `seconds`.
class CommandSlot {
public:
    CommandSlot(LwTcpApi *api, int seconds);
    ~CommandSlot();
    CommandSlot(const CommandSlot &) = delete;
    CommandSlot &operator=(const CommandSlot &) = delete;

    // 0 taken, LW_RC_BUSY, or LW_RC_ABANDONED when quitting.
    int code() const { return m_code; }
    explicit operator bool() const { return m_code == 0; }

private:
    LwTcpApi *m_api;
    bool m_claimed = false;
    std::unique_ptr<LwTcpApi::Operation> m_operation;
    int m_code = LW_RC_BUSY;
};
