#pragma once

#include <memory>

class LockwardenConnection;

// One lock system of the fleet: its connection, which the record owns. Records are made and kept
// by LockFleet; they are never copied, and one that leaves the list stays allocated as long as
// the fleet. Views find their rows of a system by its record.
struct theLwConnection {
    explicit theLwConnection(std::unique_ptr<LockwardenConnection> owned);
    ~theLwConnection();
    theLwConnection(const theLwConnection &) = delete;
    theLwConnection &operator=(const theLwConnection &) = delete;

    LockwardenConnection *const connection;

private:
    std::unique_ptr<LockwardenConnection> m_owned;
};
