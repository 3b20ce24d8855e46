/*
 * Builds each SQL statement as text. Fixed queries are returned as literals. Member inserts and
 * updates are filled through QString::arg, with strings passed through escaped() and numbers
 * through num(). Rights inserts expand a template's per-lock lists into one multi-row INSERT.
 */
#include "LwSqlStatements.h"

#include <algorithm>

namespace {

QString num(qint64 n) {
    return QString::number(n);
}

} // namespace

QString LwSqlStatements::escaped(const QString &text) {
    QString quoted = text;
    // For O'Brien the result is O''Brien, which SQL reads back as the original name inside '...'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return quoted;
}

QString LwSqlStatements::selectMembers() {
    return QStringLiteral("SELECT LOCKUSER, LASTNAME, FIRSTNAME, TITLE, ID, ONEOPEN, ACTIVE, "
                          "PERSNUMBER FROM MEMBERS");
}

QString LwSqlStatements::countActiveMembers() {
    return QStringLiteral("SELECT COUNT(*) FROM MEMBERS WHERE ACTIVE <> 0");
}

QString LwSqlStatements::selectRights() {
    return QStringLiteral("SELECT RIGHTID, MEMBERS_ID FROM RIGHTS");
}

// The multi-argument arg() replaces all markers in one pass, so a "%2" inside a name is kept
// as it is.
QString LwSqlStatements::insertMember(const LockMember &m) {
    return QStringLiteral("INSERT INTO MEMBERS (LASTNAME, FIRSTNAME, TITLE, ONEOPEN, ACTIVE, "
                          "PERSNUMBER, LOCKUSER, ID) VALUES ('%1', '%2', '%3', %4, %5, %6, %7, %8)")
        .arg(escaped(m.lastName), escaped(m.firstName), escaped(m.title), num(m.oneOpen),
             num(m.active), num(m.persNumber), num(m.lockUser), num(m.id));
}

QString LwSqlStatements::updateMember(const LockMember &m) {
    return QStringLiteral("UPDATE MEMBERS SET LASTNAME = '%1', FIRSTNAME = '%2', TITLE = '%3', "
                          "ONEOPEN = %4, ACTIVE = %5, PERSNUMBER= %6, LOCKUSER = %7 WHERE ID = %8")
        .arg(escaped(m.lastName), escaped(m.firstName), escaped(m.title), num(m.oneOpen),
             num(m.active), num(m.persNumber), num(m.lockUser), num(m.id));
}

QString LwSqlStatements::deleteRights(int memberId) {
    return QStringLiteral("DELETE FROM RIGHTS WHERE MEMBERS_ID = %1").arg(memberId);
}

QString LwSqlStatements::insertRights(int memberId, const StdRights &rights, int numberOfLocks) {
    QString sql = QStringLiteral("INSERT INTO RIGHTS (MEMBERS_ID, RIGHTID) VALUES ");
    bool any = false;
    for (int lock = 0; lock < numberOfLocks; ++lock) {
        // Lock 0 uses list 0, lock 1 uses list 1, and every lock from 2 on uses list 2.
        const QList<int> &list = rights.rights[static_cast<size_t>(std::min(lock, 2))];
        for (int right : list) {
            // Each right id is offset by 100 per lock: right 7 on lock 2 is stored as 207.
            sql += QStringLiteral("(%1, %2), ").arg(memberId).arg(right + 100 * lock);
            any = true;
        }
    }
    // With no row to insert, the statement would be "... VALUES " alone, so an empty string is
    // returned instead.
    if (!any) {
        return {};
    }
    // Drops the ", " after the last value tuple.
    sql.chop(2);
    return sql;
}

QString LwSqlStatements::deactivateMember(int memberId) {
    return QStringLiteral("UPDATE MEMBERS SET ACTIVE = 0 WHERE ID = %1").arg(memberId);
}
