#pragma once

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
};
