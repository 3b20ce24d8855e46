/*
 * Wraps one named Qt SQL connection to SQLite. open() registers and opens the connection and
 * creates any missing tables; the query methods look the connection up by name_ on each call.
 * exec() runs one statement and flattens its result into a SqlResult. checkLogin() and the record
 * methods are built on exec().
 */
#include "SimDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Every statement uses IF NOT EXISTS, so an existing file keeps its tables and data, and only
// missing tables are added.
const char *const schema[] = {
    "CREATE TABLE IF NOT EXISTS MEMBERS (ID INTEGER PRIMARY KEY, LASTNAME TEXT, FIRSTNAME TEXT, "
    "TITLE TEXT, ONEOPEN INTEGER, ACTIVE INTEGER, PERSNUMBER INTEGER, LOCKUSER INTEGER, "
    "PASSWORD TEXT)",
    "CREATE TABLE IF NOT EXISTS RIGHTS (MEMBERS_ID INTEGER, RIGHTID INTEGER)",
    "CREATE INDEX IF NOT EXISTS RIGHTS_MEMBER ON RIGHTS (MEMBERS_ID)",
    "CREATE TABLE IF NOT EXISTS CONTROLLER (USERID INTEGER)",
    "CREATE TABLE IF NOT EXISTS COMMANDS (SEQ INTEGER PRIMARY KEY, DVCMD INTEGER, "
    "USERID INTEGER)",
    "CREATE TABLE IF NOT EXISTS RELEASES (SEQ INTEGER PRIMARY KEY, LOCKUSER INTEGER, "
    "TIMESTAMP INTEGER, RC INTEGER)",
    "CREATE TABLE IF NOT EXISTS CHANGES (SEQ INTEGER PRIMARY KEY, SQLTEXT TEXT, "
    "RIGHTSCHANGED INTEGER, RC INTEGER)",
};

} // namespace

SimDatabase::SimDatabase(const QString &connectionName) : name_(connectionName) {}

SimDatabase::~SimDatabase() {
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(name_))
        QSqlDatabase::removeDatabase(name_);
}

bool SimDatabase::open(const QString &path, QString *error) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(path);
    // Test readers open the file at the same time; wait briefly instead of failing.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    // A stand-in's data is disposable: favour speed over durability against power loss.
    q.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    for (const char *statement : schema) {
        if (!q.exec(QString::fromLatin1(statement))) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

bool SimDatabase::isEmpty() const {
    QSqlQuery q(QSqlDatabase::database(name_, false));
    // A failing count query returns false, so the database is then treated as not empty.
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM MEMBERS")) && q.next() &&
           q.value(0).toLongLong() == 0;
}

SqlResult SimDatabase::exec(const QString &sql, const QVariantList &values) {
    SqlResult result;
    QSqlQuery q(QSqlDatabase::database(name_, false));
    q.setForwardOnly(true);
    // Statements from the console run as sent; only the stand-in's own statements bind values.
    bool ok = false;
    // With no values, the text runs directly. Otherwise it is prepared and the values bind to the
    // '?' markers in order. A failed prepare leaves ok false, and the message comes from
    // lastError().
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else if (q.prepare(sql)) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok) {
        result.error = q.lastError().text();
        return result;
    }
    result.ok = true;
    result.isSelect = q.isSelect();
    if (result.isSelect) {
        const int columns = q.record().count();
        while (q.next()) {
            QStringList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row.append(q.value(c).isNull() ? QString() : q.value(c).toString());
            result.rows.append(row);
        }
    } else {
        result.affected = q.numRowsAffected();
    }
    return result;
}

bool SimDatabase::transaction() {
    return QSqlDatabase::database(name_, false).transaction();
}

bool SimDatabase::commit() {
    return QSqlDatabase::database(name_, false).commit();
}

int SimDatabase::checkLogin(qint64 persNumber, const QString &password, qint64 *memberId) {
    // Only active members count; if several share a personnel number, the one with the lowest ID
    // is checked.
    const SqlResult member =
        exec(QStringLiteral("SELECT ID, PASSWORD FROM MEMBERS WHERE PERSNUMBER = ? AND "
                            "ACTIVE <> 0 ORDER BY ID LIMIT 1"),
             {persNumber});
    if (!member.ok || member.rows.isEmpty())
        return 1;
    const QStringList &row = member.rows.first();
    // A member without a password can never log in.
    if (row[1].isEmpty() || row[1] != password)
        return 2;
    // RIGHTID 1 is right 1 on the first lock under the right + 100 × lock scheme. A failed count
    // also gives 3.
    const SqlResult right =
        exec(QStringLiteral("SELECT COUNT(*) FROM RIGHTS WHERE MEMBERS_ID = ? AND RIGHTID = 1"),
             {row[0].toLongLong()});
    if (!right.ok || right.rows.isEmpty() || right.rows.first().first().toInt() == 0)
        return 3;
    *memberId = row[0].toLongLong();
    return 0;
}

void SimDatabase::recordChange(const QString &sql, int rightsChanged, int rc) {
    // The record methods ignore the result of exec(), so a failed insert leaves no trace.
    exec(QStringLiteral("INSERT INTO CHANGES (SQLTEXT, RIGHTSCHANGED, RC) VALUES (?, ?, ?)"),
         {sql, rightsChanged, rc});
}

void SimDatabase::recordCommand(int dvcmd, qint64 userId) {
    exec(QStringLiteral("INSERT INTO COMMANDS (DVCMD, USERID) VALUES (?, ?)"), {dvcmd, userId});
}

void SimDatabase::recordRelease(qint64 lockUser, qint64 timestamp, int rc) {
    exec(QStringLiteral("INSERT INTO RELEASES (LOCKUSER, TIMESTAMP, RC) VALUES (?, ?, ?)"),
         {lockUser, timestamp, rc});
}
