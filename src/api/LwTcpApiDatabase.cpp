// Member database commands of the lock API client: SQL through the box, the member table built
// from it, and the changes the console makes to lock users.
#include "LwTcpApi.h"

#include "LwApiLog.h"
#include "LwSqlStatements.h"

#include <utility>

void LwTcpApi::dbQuery(const QString &sql) {
    issue(LW_API_HTTP_DB_QUERY,
          {{QStringLiteral("query"), sql},
           {QStringLiteral("cmd"), QStringLiteral("8")},
           {QStringLiteral("dbcmd"), QStringLiteral("1")}},
          true);
}

LwDbResult LwTcpApi::querySql(const QString &sql, int seconds) {
    SlotHold hold(this);
    waitForReply(seconds); // lets a request still in flight finish
    dbQuery(sql);
    bool answered = waitForReply(seconds) == 0;
    if (!answered) {
        qCDebug(lcLwApi, "Fehler beim schicken einer SQl Anweisung!, 2. versuch");
        dbQuery(sql);
        answered = waitForReply(seconds) == 0;
        if (!answered) {
            qCDebug(lcLwApi, "2. Versuch ebenso fehlgeschlagen");
        }
    }
    std::lock_guard locker(m_mutex);
    // The rows move to the caller: a copy kept here would hold every lock system's last result
    // (its rights rows) for the life of the client.
    LwDbResult result;
    result.dbResult = m_db.dbResult;
    result.rows = std::exchange(m_db.rows, {});
    if (!answered && result.dbResult == 0) {
        result.dbResult = LW_STATE_TIMEOUT; // the rows are not the query's result
    }
    return result;
}

int LwTcpApi::dbChange(const QString &sql, int seconds, int rightsChanged) {
    SlotHold hold(this);
    QueryItems items{{QStringLiteral("query"), sql},
                     {QStringLiteral("cmd"), QStringLiteral("8")},
                     {QStringLiteral("dbcmd"), QStringLiteral("3")}};
    if (rightsChanged > 0) {
        items.append({QStringLiteral("rightsChanged"), QString::number(rightsChanged)});
    }
    issue(LW_API_HTTP_DB_CHANGE, items, true);
    if (waitForReply(seconds) != 0) {
        return -1;
    }
    std::lock_guard locker(m_mutex);
    return m_db.dbResult;
}

int LwTcpApi::readControllerUserList() {
    SlotHold hold(this);
    const int rc = execDvSerial(false, 3, 0);
    if (rc != 0) {
        return rc;
    }
    QList<int> ids;
    const QStringList parts = lastData().split(QLatin1Char(';'));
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
    SlotHold hold(this);
    readControllerUserList();
    const LwDbResult members = querySql(LwSqlStatements::selectMembers(), 45);
    qCDebug(lcLwApi, "got Member rows: %lld", static_cast<long long>(members.rows.size()));
    const LwDbResult rights = querySql(LwSqlStatements::selectRights(), 45);
    const bool read = members.dbResult == 0 && rights.dbResult == 0;
    if (complete) {
        *complete = read;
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
    SlotHold hold(this);
    dbChange(LwSqlStatements::deleteRights(member.id), 20, member.id);
    if (rights.password.length() > 5) {
        issue(LW_API_HTTP_CHANGEPASSWORD,
              {{QStringLiteral("newPasswd"), rights.password},
               {QStringLiteral("persNumber"), QString::number(member.persNumber)},
               {QStringLiteral("cmd"), QStringLiteral("13")}});
        waitForReply(20);
    }
    const QString sql = LwSqlStatements::insertRights(member.id, rights, m_status.numberOfLocks());
    if (sql.isEmpty()) {
        return 0;
    }
    return dbChange(sql, 20, 0);
}

int LwTcpApi::deactivateMember(int id) {
    SlotHold hold(this);
    if (id > 0) {
        execDvSerial(false, 1, id);
    }
    return dbChange(LwSqlStatements::deactivateMember(id), 20, 0);
}
