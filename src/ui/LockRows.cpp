/*
 * Maps each lock system record to its tree row. retire takes a row out of the tree and moves its
 * ownership into m_retired; free or clearRetired then deletes it and drops the mapping, and until
 * then rowOf still returns the retired row.
 */
#include "LockRows.h"

#include "lwTreeWidgetItem.h"

LockRows::LockRows() = default;

LockRows::~LockRows() {
    clearRetired();
}

void LockRows::add(const theLwConnection *record, lwTreeWidgetItem *row) {
    m_rows.insert(record, row);
}

lwTreeWidgetItem *LockRows::rowOf(const theLwConnection *record) const {
    return m_rows.value(record, nullptr);
}

bool LockRows::isGreyed(const theLwConnection *record) const {
    const lwTreeWidgetItem *row = rowOf(record);
    return row && row->isDisabled();
}

void LockRows::retire(const theLwConnection *record) {
    lwTreeWidgetItem *row = rowOf(record);
    // A record retired twice is ignored, so its row is never owned twice.
    if (!row || m_retired.count(record) != 0)
        return;
    if (QTreeWidgetItem *parent = row->parent())
        parent->removeChild(row);
    m_retired.emplace(record, row);
}

void LockRows::free(const theLwConnection *record) {
    if (m_retired.erase(record) != 0)
        m_rows.remove(record);
}

void LockRows::clearRetired() {
    for (const auto &[record, row] : m_retired)
        m_rows.remove(record);
    m_retired.clear();
}
