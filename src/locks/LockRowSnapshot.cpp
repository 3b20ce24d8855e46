/*
 * Turns one poll's status and member list into a LockRowSnapshot value. An offline system gets
 * only a reason text. An online system gets one row per active member, with its display text, its
 * controller-list flag and whether it holds the remote-release right on any lock; the rows are
 * then ordered by collation keys. The text helpers are static and are also called on their own.
 */
#include "LockRowSnapshot.h"

#include "LockwardenConnection.h"
#include "util/Utils.h"

#include <QCollator>

#include <QCoreApplication>
#include <algorithm>
#include <vector>

LockRowSnapshot LockRowSnapshot::build(const LwStatusValues &status,
                                       const QList<LockMember> &members) {
    LockRowSnapshot snap;
    snap.online = status.ready;
    snap.state = status.state;
    snap.serverName = status.serverName;
    // An offline snapshot has no users, and hasUserGroup stays false even when members were
    // passed.
    if (!snap.online) {
        snap.statusText = offlineText(status.state);
        return snap;
    }
    snap.statusText =
        QCoreApplication::translate("LockRowSnapshot", "Online: %1").arg(status.login.userNumber);
    // Inactive members count here: a list holding only inactive members sets the flag while users
    // stays empty.
    snap.hasUserGroup = !members.isEmpty();
    snap.users.reserve(members.size());
    for (const LockMember &m : members) {
        if (m.active == 0)
            continue;
        UserRow row;
        row.member = m;
        row.text = memberText(m);
        row.inControllerList = m.inControllerList;
        // Lock 0 makes hasRight search the lists of all three locks.
        row.remoteRelease = LockwardenConnection::hasRight(m, LW_RIGHT_REMOTE_RELEASE, 0);
        snap.users.append(row);
    }
    // Sorted here, off the GUI thread, so that the GUI thread only has to create the rows. The
    // order is the one of the staff branch: German collation of the display texts, through one
    // sort key per row; members with equal texts keep their list order.
    const QCollator collator = Utils::nameCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(snap.users.size()));
    for (const UserRow &row : std::as_const(snap.users))
        keys.push_back(collator.sortKey(row.text));
    // Indices are sorted instead of rows, so each UserRow is moved only once afterwards; keys b,
    // a, b give the order 1, 0, 2.
    std::vector<qsizetype> order(size_t(snap.users.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::stable_sort(order.begin(), order.end(), [&keys](qsizetype a, qsizetype b) {
        return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
    });
    QList<UserRow> sorted;
    sorted.reserve(snap.users.size());
    for (const qsizetype i : order)
        sorted.append(std::move(snap.users[i]));
    snap.users = std::move(sorted);
    return snap;
}

QString LockRowSnapshot::offlineText(int state) {
    switch (state) {
    case LW_STATE_WRONG_LOGIN:
        return QCoreApplication::translate("LockRowSnapshot", "Falscher User / Passwort");
    case LW_STATE_UPDATE_NEEDED:
        return QCoreApplication::translate("LockRowSnapshot", "bitte Software aktualisieren");
    case LW_STATE_NO_PERMISSION:
        return QCoreApplication::translate("LockRowSnapshot", "keine Berechtigung");
    case LW_STATE_DUAL_CONTROL:
        return QCoreApplication::translate("LockRowSnapshot", "4-Augen-Konfiguration aktiv!");
    case LW_STATE_CERT_UNTRUSTED:
        return QCoreApplication::translate("LockRowSnapshot", "Zertifikat nicht vertrauenswürdig");
    default:
        // Every other state, LW_STATE_OK included (ready was false), shows the untranslated
        // "Offline".
        return QStringLiteral("Offline");
    }
}

QString LockRowSnapshot::memberText(const LockMember &m) {
    return Utils::personText(m.lastName, m.firstName, m.persNumber);
}
