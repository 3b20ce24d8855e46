#pragma once

#include "locks/LockRowSnapshot.h"

class lwTreeWidgetItem;
class LockwardenConnection;

// Turns a poll result into rows: rebuilds a lock system's row and its children on the GUI
// thread in one batch (children are built detached and added at once).
class LockTreeBuilder {
public:
    virtual ~LockTreeBuilder() = default;

    static void apply(lwTreeWidgetItem *row, LockwardenConnection *connection,
                      const LockRowSnapshot &snap);
    // Deletes every child row of `row`.
    static void clearChildren(lwTreeWidgetItem *row);
};
