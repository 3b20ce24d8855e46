/*
 * Builds the lock-user detail page as HTML fragments: the server name as heading, the user's name,
 * the personnel and lock IDs, a web-admin mark, and, for a user with a lock ID, the rights of each
 * lock that has any. Strings from the lock are escaped, while numbers are inserted as they are.
 */
#include "MemberPage.h"

#include "api/LwConstants.h"

#include <QCoreApplication>

QString MemberPage::waitingFragment() {
    return QCoreApplication::translate("MemberPage",
                                       "<FONT style=\"font-size:20pt\">Bitte warten...</FONT>");
}

QStringList MemberPage::fragments(const LockMember &member, const QString &serverName) {
    QStringList out;
    out << QStringLiteral("<FONT style=\"font-size:20pt;text-decoration: underline;\">%1</FONT>"
                          "<P/><P/>")
               .arg(serverName.toHtmlEscaped());
    out << QStringLiteral("<FONT style=\"font-size:20pt\">%1, %2</FONT><P/><P/>")
               .arg(member.lastName.toHtmlEscaped(), member.firstName.toHtmlEscaped());
    out << QCoreApplication::translate("MemberPage",
                                       "<FONT style=\"font-size:10pt\">ID Nummer: %1<BR/>")
               .arg(member.persNumber);
    // A negative lockUser means no lock ID; the page then ends after the ID lines and the
    // web-admin mark, with no per-lock rights.
    const bool hasLockUser = member.lockUser >= 0;
    out << (hasLockUser
                ? QCoreApplication::translate("MemberPage", "Schloss ID: %1").arg(member.lockUser)
                : QCoreApplication::translate("MemberPage", "Schloss ID: keine"));
    // Web administration is a right of the whole system; the lock keeps it in lock 1's list.
    if (member.rights[0].contains(LW_RIGHT_WEB_ADMIN))
        out << QStringLiteral("<p/><b>Web Administrator</b>");
    if (!hasLockUser)
        return out;
    // Locks 1 to 3 map to rights[0] to rights[2]; a lock with an empty list gets no heading.
    for (int lock = 1; lock <= 3; ++lock) {
        const QList<int> &rights = member.rights[static_cast<size_t>(lock - 1)];
        if (rights.isEmpty())
            continue;
        out << QCoreApplication::translate("MemberPage",
                                           "<p/><b>Berechtigungen Schloss %1:</b><br/>")
                   .arg(lock);
        for (const int right : rights) {
            const QString line = rightLine(right);
            // Rights without a line are dropped, so a lock whose rights all lack a line still
            // shows its heading with nothing under it.
            if (!line.isEmpty())
                out << line;
        }
    }
    return out;
}

QString MemberPage::rightLine(int rightId) {
    switch (rightId) {
    case LW_RIGHT_CODE:
        // This line is not passed through translate, so it reads the same in every language.
        return QStringLiteral("<li>Code</li>");
    case LW_RIGHT_CHIP_CARD:
        return QCoreApplication::translate("MemberPage", "<li>Chipkarte</li>");
    case LW_RIGHT_TWO_OF_X:
        return QCoreApplication::translate("MemberPage", "<li>2 aus x</li>");
    case LW_RIGHT_NO_TIME_DELAY:
        return QCoreApplication::translate("MemberPage", "<li>ohne Zeitverzögerung</li>");
    case LW_RIGHT_ONE_PERSON_OPENING:
        return QCoreApplication::translate("MemberPage", "<li>2 Augen Öffnung</li>");
    case LW_RIGHT_INTRUSION_ALARM:
        return QCoreApplication::translate("MemberPage", "<li>EMA</li>");
    case LW_RIGHT_REMOTE_RELEASE:
        return QCoreApplication::translate("MemberPage", "<li>benötigt Fernfreigabe</li>");
    default:
        return QString();
    }
}
