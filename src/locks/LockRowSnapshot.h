#pragma once

#include "api/LockMember.h"
#include "api/LwLockStatus.h"

#include <QList>
#include <QString>

// What one lock system's branch of the tree shows after a poll: a plain value built by the
// polling worker off the GUI thread and handed to the GUI thread, which turns it into rows.
struct LockRowSnapshot {
    struct UserRow {
        LockMember member;
        QString text;                  // "Müller, Anna (4711)" or "Müller (4711)"
        bool inControllerList = false; // shown dark red
        bool remoteRelease = false;    // right 10 on any lock: shown with the time icon
    };

    bool online = false;
    int state = LW_STATE_OK;
    QString serverName;
    QString statusText;        // "Online: 4711" or the offline reason
    bool hasUserGroup = false; // the member list was not empty
    QList<UserRow> users;      // active members only, sorted as the tree shows them
    // When the fleet reads counts only (LockFleet::Reading::ActiveCount): the box's number of
    // active lock users, -1 when it did not say; -1 as well when the members were read.
    int activeCount = -1;

    static LockRowSnapshot build(const LwStatusValues &status, const QList<LockMember> &members);
    static QString offlineText(int state);
    static QString memberText(const LockMember &member);
};
