#pragma once

#include <QHash>

#include <memory>
#include <unordered_map>

class lwTreeWidgetItem;
struct theLwConnection;

// The tree row of each lock system. The fleet's records know nothing of the tree: the window
// adds a system's row when the system joins, and its views, its commands and the presenters of
// running operations find the row here. A removed system's row leaves the tree at once but stays
// allocated until the fleet frees the record: a presenter may still un-grey it.
class LockRows {
public:
    LockRows();
    ~LockRows();
    LockRows(const LockRows &) = delete;
    LockRows &operator=(const LockRows &) = delete;

    // `row` is in the tree (the tree owns it) and shows `record`.
    void add(const theLwConnection *record, lwTreeWidgetItem *row);
    // The row of `record`; null when it has none (never had, or freed).
    lwTreeWidgetItem *rowOf(const theLwConnection *record) const;
    // Whether `record`'s row is greyed: a poll or a command works on the system.
    bool isGreyed(const theLwConnection *record) const;
    // Takes the row of a system that left the list out of the tree; it is kept until free().
    void retire(const theLwConnection *record);
    // Deletes the retired row of `record`.
    void free(const theLwConnection *record);
    // Deletes every retired row.
    void clearRetired();

private:
    QHash<const theLwConnection *, lwTreeWidgetItem *> m_rows;
    std::unordered_map<const theLwConnection *, std::unique_ptr<lwTreeWidgetItem>> m_retired;
};
