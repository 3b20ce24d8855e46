/*
 * Builds a lock's member table from query rows. Members are parsed in query order and indexed by
 * id, and right rows are attached to their member per lock. Equal right lists are then made to
 * share storage.
 */
#include "LwMemberTable.h"

#include <QSet>

namespace {

// A missing column reads as an empty string, which the number helpers turn into 0.
QString column(const QStringList &row, int i) {
    return i < row.size() ? row.at(i) : QString();
}

qint64 number(const QString &text) {
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    return ok ? n : 0;
}

int intNumber(const QString &text) {
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    return ok ? n : 0;
}

} // namespace

// Ids below 100 go to lock index 0, 100 to 199 to index 1, and any id of 200 or more to index 2;
// for example, 209 is index 2, right 9.
int LwMemberTable::lockIndexOf(int storedRightId) {
    if (storedRightId < 100) {
        return 0;
    }
    return storedRightId < 200 ? 1 : 2;
}

int LwMemberTable::rightOf(int storedRightId) {
    return storedRightId < 100 ? storedRightId : storedRightId % 100;
}

LwMemberTable LwMemberTable::fromRows(const QList<QStringList> &memberRows,
                                      const QList<QStringList> &rightRows,
                                      const QList<int> &controllerUserList) {
    LwMemberTable table;
    const QSet<int> inController(controllerUserList.cbegin(), controllerUserList.cend());
    table.m_members.reserve(memberRows.size());
    for (const QStringList &row : memberRows) {
        LockMember m;
        m.lockUser = intNumber(column(row, 0));
        m.lastName = column(row, 1);
        m.firstName = column(row, 2);
        m.title = column(row, 3);
        m.id = intNumber(column(row, 4));
        m.oneOpen = intNumber(column(row, 5));
        m.active = intNumber(column(row, 6));
        m.persNumber = number(column(row, 7));
        m.inControllerList = inController.contains(m.id);
        // A duplicate id overwrites the index entry, so the later row wins lookups and receives
        // the rights, while both rows stay in m_members.
        table.m_index.insert(m.id, table.m_members.size());
        table.m_members.append(m);
    }
    for (const QStringList &row : rightRows) {
        const auto it = table.m_index.constFind(intNumber(column(row, 1)));
        if (it == table.m_index.cend()) {
            continue;
        }
        const int stored = intNumber(column(row, 0));
        LockMember &m = table.m_members[*it];
        // Rights keep the order of the rights rows, and duplicates stay.
        m.rights[static_cast<size_t>(lockIndexOf(stored))].append(rightOf(stored));
    }
    // A lock's users share a few combinations of rights: equal lists share one copy, which
    // saves two allocations per member across a fleet's hundreds of thousands of members.
    QSet<QList<int>> distinct;
    for (LockMember &m : table.m_members) {
        for (QList<int> &rights : m.rights) {
            if (rights.isEmpty())
                continue;
            const auto known = distinct.constFind(rights);
            // Assigning the stored list makes this member's list share its data through Qt's
            // implicit sharing.
            if (known != distinct.cend())
                rights = *known;
            else
                distinct.insert(rights);
        }
    }
    return table;
}

LockMember LwMemberTable::byId(int id) const {
    const auto it = m_index.constFind(id);
    return it == m_index.cend() ? LockMember() : m_members.at(*it);
}

LockMember LwMemberTable::byPersNumber(qint64 persNumber) const {
    // Scans the index, so only the last row per id can match; hash order decides which match is
    // returned.
    for (auto it = m_index.cbegin(); it != m_index.cend(); ++it) {
        if (m_members.at(it.value()).persNumber == persNumber) {
            return m_members.at(it.value());
        }
    }
    return {};
}

int LwMemberTable::nextFreeLockUser() const {
    QSet<int> used;
    for (const LockMember &m : m_members) {
        // Only active members claim a lock user; for example, active users 1, 2 and 4 give 3, and
        // no active members give 1.
        if (m.active != 0) {
            used.insert(m.lockUser);
        }
    }
    int n = 1;
    while (used.contains(n)) {
        ++n;
    }
    return n;
}
