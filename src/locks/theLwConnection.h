#pragma once

#include <memory>

class LockwardenConnection;
class lwTreeWidgetItem;

// One lock system of the fleet: its connection, which the record owns, and the row that shows it
// under the tree's root row, which the tree owns. Records are made and kept by LockFleet; they
// are never copied, and one that leaves the list stays allocated as long as the fleet.
struct theLwConnection {
    explicit theLwConnection(std::unique_ptr<LockwardenConnection> owned);
    ~theLwConnection();
    theLwConnection(const theLwConnection &) = delete;
    theLwConnection &operator=(const theLwConnection &) = delete;

    LockwardenConnection *const connection;
    lwTreeWidgetItem *item = nullptr;

private:
    std::unique_ptr<LockwardenConnection> m_owned;
};
