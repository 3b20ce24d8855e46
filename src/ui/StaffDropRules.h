#pragma once

class QTreeWidgetItem;

// Which rows of the main tree take part in dragging a staff member onto a lock system.
class StaffDropRules {
public:
    // Only staff member rows can be picked up.
    static bool canDrag(const QTreeWidgetItem *row);
    // A staff member may be dropped on an enabled row of a reached lock system: the system's
    // own row, its status and group rows, or one of its lock users.
    static bool canDropOn(const QTreeWidgetItem *dragged, const QTreeWidgetItem *target);
};
