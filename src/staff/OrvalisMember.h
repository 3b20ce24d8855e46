#pragma once

#include "api/LockMember.h"

#include <QString>

// One staff member of the staff directory. The leading fields match the lock member record
// (LockMember) field by field, so a staff member can be written onto a lock as it is.
struct OrvalisMember {
    QString lastName;
    QString firstName;
    QString title;
    int id = 0;
    int lockUser = -1; // no user number on a lock yet
    int oneOpen = 0;
    int active = 1; // only active staff is imported
    qint64 persNumber = 0;

    // The same person as a lock member record (no rights yet).
    LockMember toLockMember() const {
        LockMember member;
        member.lastName = lastName;
        member.firstName = firstName;
        member.title = title;
        member.id = id;
        member.lockUser = lockUser;
        member.oneOpen = oneOpen;
        member.active = active;
        member.persNumber = persNumber;
        return member;
    }
};
