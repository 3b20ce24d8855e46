/*
 * Judges drag and drop in the main tree by static-casting rows to lwTreeWidgetItem, so any row
 * passed must be one; picking up needs a staff member row, dropping an enabled, connected
 * lock-online or lock-user row.
 */
#include "StaffDropRules.h"

#include "ui/lwTreeWidgetItem.h"

bool StaffDropRules::canDrag(const QTreeWidgetItem *row) {
    return row &&
           static_cast<const lwTreeWidgetItem *>(row)->kind == lwTreeWidgetItem::KindStaffMember;
}

bool StaffDropRules::canDropOn(const QTreeWidgetItem *dragged, const QTreeWidgetItem *target) {
    if (!dragged || !target) {
        return false;
    }
    const auto *row = static_cast<const lwTreeWidgetItem *>(target);
    return row->connection && (row->flags() & Qt::ItemIsEnabled) &&
           (row->kind == lwTreeWidgetItem::KindLockOnline ||
            row->kind == lwTreeWidgetItem::KindLockUser);
}
