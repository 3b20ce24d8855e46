#pragma once

#include "LockMember.h"

#include <QHash>
#include <QList>
#include <QStringList>

// The member table of one lock built from the rows of its MEMBERS and RIGHTS queries: the
// members in query order, indexed by id, each with its rights per lock.
class LwMemberTable {
public:
    // Member rows: LOCKUSER, LASTNAME, FIRSTNAME, TITLE, ID, ONEOPEN, ACTIVE, PERSNUMBER.
    // Rights rows: RIGHTID, MEMBERS_ID; rights of unknown members are skipped. Rows with too few
    // columns read the missing ones as empty.
    static LwMemberTable fromRows(const QList<QStringList> &memberRows,
                                  const QList<QStringList> &rightRows,
                                  const QList<int> &controllerUserList);

    // Lock index 0..2 and right id of a stored RIGHTID (r + 100 * (lock - 1)).
    static int lockIndexOf(int storedRightId);
    static int rightOf(int storedRightId);

    const QList<LockMember> &members() const { return m_members; }
    // A copy of the member with that id, or an empty record (id 0).
    LockMember byId(int id) const;
    // A copy of a member with that personnel number, or an empty record (id 0).
    LockMember byPersNumber(qint64 persNumber) const;
    // Smallest n >= 1 that no active member uses as its lock user.
    int nextFreeLockUser() const;

private:
    QList<LockMember> m_members;
    QHash<int, qsizetype> m_index; // id -> position in m_members (the last row with that id)
};
