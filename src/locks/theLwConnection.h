#pragma once

class LockwardenConnection;
class lwTreeWidgetItem;

// Binds a lock system to its row under the tree's root row. Created with new, never copied.
struct theLwConnection {
    LockwardenConnection *connection = nullptr;
    lwTreeWidgetItem *item = nullptr;
};
