#pragma once

#include "LockMember.h"
#include "settings/StdRights.h"

#include <QString>

// The SQL text the console sends to a lock's member database. String values are quoted with
// their single quotes doubled; numbers come from integers only.
class LwSqlStatements {
public:
    static QString selectMembers();
    // The number of active lock users, as one row with one value.
    static QString countActiveMembers();
    static QString selectRights();
    static QString insertMember(const LockMember &member);
    static QString updateMember(const LockMember &member);
    static QString deleteRights(int memberId);
    // Rights insert for locks 0 .. numberOfLocks - 1 from the template's lists (locks past the
    // third use the third list); empty when there is no right to insert.
    static QString insertRights(int memberId, const StdRights &rights, int numberOfLocks);
    static QString deactivateMember(int memberId);

    // `text` as the body of an SQL string literal: every single quote doubled.
    static QString escaped(const QString &text);
};
