#include "LockRowSnapshot.h"

#include "LockwardenConnection.h"

#include <algorithm>

LockRowSnapshot LockRowSnapshot::build(const LwStatusValues &status,
                                       const QList<LockMember> &members) {
    LockRowSnapshot snap;
    snap.online = status.ready;
    snap.state = status.state;
    snap.serverName = status.serverName;
    if (!snap.online) {
        snap.statusText = offlineText(status.state);
        return snap;
    }
    snap.statusText = QStringLiteral("Online: %1").arg(status.login.userNumber);
    snap.hasUserGroup = !members.isEmpty();
    snap.users.reserve(members.size());
    for (const LockMember &m : members) {
        if (m.active == 0)
            continue;
        UserRow row;
        row.member = m;
        row.text = memberText(m);
        row.inControllerList = m.inControllerList;
        row.remoteRelease = LockwardenConnection::hasRight(m, LW_RIGHT_REMOTE_RELEASE, 0);
        snap.users.append(row);
    }
    // Sorted here, off the GUI thread, so that the GUI thread only has to create the rows. The
    // order is the tree's own comparison of display texts (QTreeWidgetItem::operator<: case
    // sensitive, by UTF-16 code units); members with equal texts keep their list order.
    std::stable_sort(snap.users.begin(), snap.users.end(),
                     [](const UserRow &a, const UserRow &b) { return a.text < b.text; });
    return snap;
}

QString LockRowSnapshot::offlineText(int state) {
    switch (state) {
    case LW_STATE_WRONG_LOGIN:
        return QStringLiteral("Falscher User / Passwort");
    case LW_STATE_UPDATE_NEEDED:
        return QStringLiteral("bitte Software aktualisieren");
    case LW_STATE_NO_PERMISSION:
        return QStringLiteral("keine Berechtigung");
    case LW_STATE_DUAL_CONTROL:
        return QStringLiteral("4-Augen-Konfiguration aktiv!");
    case LW_STATE_CERT_UNTRUSTED:
        return QStringLiteral("Zertifikat nicht vertrauenswürdig");
    default:
        return QStringLiteral("Offline");
    }
}

QString LockRowSnapshot::memberText(const LockMember &m) {
    // One pass over the pattern: a "%1" inside a name stays text.
    const QString number = QString::number(m.persNumber);
    if (m.firstName.isEmpty())
        return QStringLiteral("%1 (%2)").arg(m.lastName, number);
    return QStringLiteral("%1, %2 (%3)").arg(m.lastName, m.firstName, number);
}
