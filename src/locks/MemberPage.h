#pragma once

#include "api/LockMember.h"

#include <QString>
#include <QStringList>

// The "Benutzer" page of the detail pane for one lock user: HTML fragments, each appended to the
// view as its own paragraph, in order. Texts that come from the lock are HTML-escaped.
class MemberPage {
public:
    // Shown while the page is being filled.
    static QString waitingFragment();

    static QStringList fragments(const LockMember &member, const QString &serverName);

    // The line of one right in a lock's list; empty for ids without a line (0, 1, 4, 6, > 10).
    static QString rightLine(int rightId);
};
