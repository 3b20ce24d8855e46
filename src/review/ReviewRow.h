#pragma once

#include "api/LockMember.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>

// One lock user under review: the lock user as the review last saw it on its box, the
// reviewer's decision with its comment, and what the box did with a revocation.
struct ReviewRow {
    enum Decision : int {
        Open = 0,     // not decided yet
        Confirm,      // "bestätigen": the access stays
        Revoke,       // "entziehen": the whole access goes (the lock user is deactivated)
        RevokeRights, // "entziehen" of single rights: `revoked` goes, the rest stays
    };

    LockMember member;
    Decision decision = Open;
    std::array<QList<int>, 3> revoked; // RevokeRights: the right ids taken away, per lock
    QString comment;
    QDateTime decidedAt; // UTC; invalid while open
    // The lock user changed on the box (rights, names, active) after the review began, or
    // joined it since: the row needs a decision made on what the box holds now.
    bool changedSinceStart = false;
    QString result; // a revocation's outcome on the box, once the review was finished

    bool decided() const { return decision != Open; }
    bool revokes() const { return decision == Revoke || decision == RevokeRights; }
};

// One lock system in a review's scope and its lock users.
struct ReviewSystem {
    QString hostPort; // "host:port" as in the lock list
    QString server;
    int locks = 3;
    qint64 loginUser = 0; // the user number the console logs in with there
    // Whether its lock users were read; a system that was not reachable has no rows and is
    // not counted as reviewed.
    bool read = false;
    QList<ReviewRow> rows;
};
