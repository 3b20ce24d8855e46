// Member database commands of the lock API client: SQL through the box, the member table built
// from it, and the changes the console makes to lock users.
#include "LwTcpApi.h"

#include "LwApiLog.h"
#include "LwSqlStatements.h"

#include <utility>

namespace {

LwTcpApi::QueryItems queryItems(const QString &sql) {
    return {{QStringLiteral("query"), sql},
            {QStringLiteral("cmd"), QStringLiteral("8")},
            {QStringLiteral("dbcmd"), QStringLiteral("1")}};
}

} // namespace

void LwTcpApi::dbQuery(const QString &sql) {
    issue(LW_API_HTTP_DB_QUERY, queryItems(sql));
}

LwDbResult LwTcpApi::querySql(const QString &sql, int seconds) {
    SlotHold hold(this, seconds);
    if (!hold)
        return {hold.code(), {}};
    waitForIdle(seconds); // lets a request still in flight finish
    RequestResult result = exchange(LW_API_HTTP_DB_QUERY, queryItems(sql), seconds);
    if (result.wait == LW_STATE_TIMEOUT && !Wait::quitting()) {
        qCDebug(lcLwApi, "Fehler beim schicken einer SQl Anweisung!, 2. versuch");
        result = exchange(LW_API_HTTP_DB_QUERY, queryItems(sql), seconds);
        if (result.wait != 0) {
            qCDebug(lcLwApi, "2. Versuch ebenso fehlgeschlagen");
        }
    }
    if (result.wait != 0) {
        // Replaced, refused, given up or not answered in time: the rows are not the query's.
        return {result.wait, {}};
    }
    return std::move(result.db);
}

int LwTcpApi::countActiveMembers() {
    if (m_closeConnections.load())
        m_closing = true;
    const LwDbResult result = querySql(LwSqlStatements::countActiveMembers(), 45);
    if (result.dbResult != 0 || result.rows.size() != 1 || result.rows.first().isEmpty())
        return -1;
    bool ok = false;
    const int count = result.rows.first().first().trimmed().toInt(&ok);
    return ok && count >= 0 ? count : -1;
}

int LwTcpApi::dbChange(const QString &sql, int seconds, int rightsChanged) {
    SlotHold hold(this, seconds);
    if (!hold)
        return hold.code();
    QueryItems items{{QStringLiteral("query"), sql},
                     {QStringLiteral("cmd"), QStringLiteral("8")},
                     {QStringLiteral("dbcmd"), QStringLiteral("3")}};
    if (rightsChanged > 0) {
        items.append({QStringLiteral("rightsChanged"), QString::number(rightsChanged)});
    }
    const RequestResult result = exchange(LW_API_HTTP_DB_CHANGE, items, seconds);
    if (result.wait != 0) {
        return LW_RC_NO_ANSWER;
    }
    return result.db.dbResult;
}

int LwTcpApi::readControllerUserList() {
    SlotHold hold(this, 60);
    if (!hold)
        return hold.code();
    QString data;
    const int rc = runDvSerial(3, 0, &data);
    if (rc != 0) {
        return rc;
    }
    QList<int> ids;
    const QStringList parts = data.split(QLatin1Char(';'));
    for (const QString &part : parts) {
        bool ok = false;
        const int id = part.toInt(&ok, 10);
        ids.append(ok ? id : 0);
    }
    std::lock_guard locker(m_mutex);
    m_controllerUserList = ids;
    return rc;
}

QList<LockMember> LwTcpApi::readMembers(bool *complete) {
    if (complete) {
        *complete = false;
    }
    SlotHold hold(this, 45);
    if (!hold) {
        std::lock_guard locker(m_mutex);
        return m_members.members();
    }
    // A controller list that could not be read leaves the last one in place: the table is
    // shown, but not taken as complete, so the next read asks again.
    const int controller = readControllerUserList();
    const LwDbResult members = querySql(LwSqlStatements::selectMembers(), 45);
    qCDebug(lcLwApi, "got Member rows: %lld", static_cast<long long>(members.rows.size()));
    const LwDbResult rights = members.dbResult == 0 ? querySql(LwSqlStatements::selectRights(), 45)
                                                    : LwDbResult{members.dbResult, {}};
    const bool read = members.dbResult == 0 && rights.dbResult == 0;
    if (complete) {
        *complete = read && controller == 0;
    }
    if (!read) {
        // A failed read keeps the last complete table: an empty or rightless one would hide the
        // lock's users and offer lock user numbers that are already taken.
        qCDebug(lcLwApi, "member read failed (%d, %d)", members.dbResult, rights.dbResult);
        std::lock_guard locker(m_mutex);
        return m_members.members();
    }
    const LwMemberTable table =
        LwMemberTable::fromRows(members.rows, rights.rows, controllerUserList());
    std::lock_guard locker(m_mutex);
    m_members = table;
    return m_members.members();
}

QList<LockMember> LwTcpApi::memberList() const {
    std::lock_guard locker(m_mutex);
    return m_members.members();
}

LockMember LwTcpApi::memberById(int id) const {
    std::lock_guard locker(m_mutex);
    return m_members.byId(id);
}

LockMember LwTcpApi::memberByPersNumber(qint64 persNumber) const {
    std::lock_guard locker(m_mutex);
    return m_members.byPersNumber(persNumber);
}

int LwTcpApi::nextFreeLockUser() const {
    std::lock_guard locker(m_mutex);
    return m_members.nextFreeLockUser();
}

QList<int> LwTcpApi::controllerUserList() const {
    std::lock_guard locker(m_mutex);
    return m_controllerUserList;
}

int LwTcpApi::saveMember(const LockMember &member, bool update) {
    const QString sql =
        update ? LwSqlStatements::updateMember(member) : LwSqlStatements::insertMember(member);
    return dbChange(sql, 20, 0);
}

int LwTcpApi::saveRights(const LockMember &member, const StdRights &rights) {
    SlotHold hold(this, 20);
    if (!hold)
        return hold.code();
    // Every step runs; the result is the first that failed, so that a caller never reports a
    // rights change the box did not carry out in full.
    int result = dbChange(LwSqlStatements::deleteRights(member.id), 20, member.id);
    if (rights.password.length() > 5 && !Wait::quitting()) {
        const RequestResult password =
            awaitRequest(issuePasswordChange(member.persNumber, rights.password), 20);
        if (result == 0)
            result = password.wait != 0 ? LW_RC_NO_ANSWER : password.rc;
    }
    if (Wait::quitting())
        return LW_RC_ABANDONED;
    const QString sql = LwSqlStatements::insertRights(member.id, rights, m_status.numberOfLocks());
    const int inserted = sql.isEmpty() ? 0 : dbChange(sql, 20, 0);
    return result != 0 ? result : inserted;
}

int LwTcpApi::deactivateMember(int id, int *controllerRc) {
    if (controllerRc)
        *controllerRc = 0;
    SlotHold hold(this, 20);
    if (!hold)
        return hold.code();
    if (id > 0) {
        const int rc = runDvSerial(1, id, nullptr);
        if (controllerRc)
            *controllerRc = rc;
    }
    if (Wait::quitting())
        return LW_RC_ABANDONED;
    return dbChange(LwSqlStatements::deactivateMember(id), 20, 0);
}
