#pragma once

#include "InfoTable.h"

#include <QList>
#include <QString>

struct LockMember;

// The export's table of a lock system's active lock users: personnel number, name, lock user
// number and one rights summary per lock.
class MemberTable {
public:
    // One row per active member, in list order; at most three summary cells per row (the
    // member record holds rights for three locks only).
    static InfoTable build(const QList<LockMember> &members, int numberOfLocks);
    static QList<InfoCell> row(const LockMember &member, int numberOfLocks);
    // The rights of lock 1 to 3 as a comma-separated list of short names; "" when none.
    static QString rightsSummary(const LockMember &member, int lock);
};
