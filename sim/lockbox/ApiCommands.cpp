/*
 * Answers lock API requests for one simulated box: commandOf extracts the command number, and run
 * sends it to one handler per command, each of which returns an ApiReply of named values. Commands
 * 0 and 11 work without a session; every other command needs a session that SessionTable knows.
 * The settings, database, session table and record are held by reference, so they must outlive
 * this object. A FaultPlan can replace a normal answer with a chosen failure for the login,
 * release and configuration commands.
 */
#include "ApiCommands.h"

#include "ConfigRecord.h"
#include "QueryItems.h"
#include "SessionTable.h"
#include "SimDatabase.h"

#include <QDateTime>

#include <cstdlib>

namespace {

// Return codes shared by all commands; the release command also has its own codes below.
enum : int { RcOk = 0, RcFailed = 1, RcUnknownCommand = 98, RcBadSession = 99 };
enum : int { RcReleaseWrongTime = 2, RcReleaseUnknownUser = 3, RcReleaseInUse = 130 };

// A release timestamp may differ from the box clock by at most this many seconds, in either
// direction.
constexpr qint64 ReleaseWindowSeconds = 300;

// Surrounding white space is ignored, so " 42 " parses as 42. On failure *out becomes 0, and
// callers that ignore the result go on with that 0.
bool toInt64(const QString &text, qint64 *out) {
    bool ok = false;
    *out = text.trimmed().toLongLong(&ok);
    return ok;
}

// A reply that carries only "rc", used for every answer that has no other values.
ApiReply rcOnly(int rc) {
    return ApiReply().add(QStringLiteral("rc"), rc);
}

// One page of rows as the XML fragment carried in "data".
QString rowsFragment(const QList<QStringList> &rows, qsizetype from, qsizetype count) {
    QString out;
    // Clamped to the row count so the last page may be short. With 250 rows, from 200 and count
    // 100, it emits rows 200 to 249.
    const qsizetype end = std::min(rows.size(), from + count);
    for (qsizetype i = from; i < end; ++i) {
        out += QLatin1String("<row>");
        for (const QString &value : rows[i])
            out += QLatin1String("<c>") + ApiReply::escape(value) + QLatin1String("</c>");
        out += QLatin1String("</row>");
    }
    return out;
}

} // namespace

ApiCommands::ApiCommands(const BoxSettings &settings, SimDatabase &db, SessionTable &sessions,
                         const QByteArray &record)
    : settings_(settings), db_(db), sessions_(sessions), record_(record) {}

// A request with no query, or with an empty one, counts as command 0. A "cmd" that is missing or
// is not a number, such as "cmd=abc", gives -1, and run answers that with rc 98.
int ApiCommands::commandOf(const QueryItems &items, bool hasQuery) {
    if (!hasQuery || items.isEmpty())
        return 0;
    bool ok = false;
    const int cmd = items.value(QStringLiteral("cmd")).toInt(&ok);
    return ok ? cmd : -1;
}

ApiReply ApiCommands::run(const QueryItems &items, int cmd, const FaultPlan &fault) {
    // The fault mode is looked up before dispatch and passed on to the handlers that can fail on
    // purpose.
    const FaultPlan::Mode mode = fault.modeFor(cmd);
    if (cmd == 0)
        return hardwareCode();
    if (cmd == 11)
        return login(items, fault);

    // The session lookup runs only after the two commands that need no session have been handled.
    Session *session = sessions_.find(items.value(QStringLiteral("session")));
    if (cmd == 12)
        return rcOnly(session ? RcOk : RcFailed);
    if (!session)
        return rcOnly(RcBadSession);

    switch (cmd) {
    case 2:
        return lockTime();
    case 4:
        return remoteRelease(items, mode);
    case 8:
        return database(items, session);
    case 9:
        return hardwareInformation();
    case 10:
        return configurationRecord(mode);
    case 13:
        return changePassword(items);
    case 14:
        return controllerCommand(items);
    default:
        return rcOnly(RcUnknownCommand);
    }
}

ApiReply ApiCommands::hardwareCode() const {
    // The arithmetic is unsigned 32-bit and wraps, so the same seed and index always give the same
    // code. With seed 1 and index 0 it gives 0x9E3723A6, which is printed as "LWB-9E3723A6": eight
    // hex digits, zero-padded and uppercased.
    const quint32 code =
        settings_.seed * 2654435761u ^ (static_cast<quint32>(settings_.index) * 40503u + 0x5A17u);
    return ApiReply()
        .add(QStringLiteral("hardwareCode"),
             QStringLiteral("LWB-%1").arg(code, 8, 16, QLatin1Char('0')).toUpper())
        .add(QStringLiteral("version"), settings_.apiVersion);
}

ApiReply ApiCommands::login(const QueryItems &items, const FaultPlan &fault) {
    // A login fault overrides the credentials. It either returns a reply with no "rc" element at
    // all, or the return code the plan chooses.
    if (fault.modeFor(11) == FaultPlan::LoginRc) {
        if (fault.loginRcMissing())
            return ApiReply().add(QStringLiteral("message"), QStringLiteral("login refused"));
        return rcOnly(fault.loginRc());
    }
    qint64 persNumber = 0;
    // An "identnr" that is not a number is refused with rc 1 before the database is asked.
    if (!toInt64(items.value(QStringLiteral("identnr")), &persNumber))
        return rcOnly(1);
    qint64 memberId = 0;
    const int rc = db_.checkLogin(persNumber, items.value(QStringLiteral("password")), &memberId);
    // A non-zero code from checkLogin is passed to the client unchanged. A session is created only
    // on success.
    if (rc != 0)
        return rcOnly(rc);
    return ApiReply()
        .add(QStringLiteral("rc"), RcOk)
        .add(QStringLiteral("session"), sessions_.create(memberId));
}

ApiReply ApiCommands::hardwareInformation() const {
    // Every value here is derived from the settings. With seed 1 and index 0, VERSION is "3.11.0",
    // dvVersion is 2 and ipboxVersion is 241.
    return ApiReply()
        .add(QStringLiteral("rc"), RcOk)
        .add(QStringLiteral("VERSION"),
             QStringLiteral("3.%1.%2").arg(10 + settings_.seed % 10).arg(settings_.index % 100))
        .add(QStringLiteral("numberOfLocks"), settings_.locks)
        .add(QStringLiteral("dvVersion"), 1 + (settings_.seed + settings_.index) % 4)
        .add(QStringLiteral("ipboxVersion"), 240 + settings_.seed % 10)
        .add(QStringLiteral("dualConfActive"), settings_.dualControl ? 1 : 0)
        .add(QStringLiteral("onlySSL"), settings_.onlySsl ? 1 : 0)
        .add(QStringLiteral("serverName"), settings_.serverName);
}

ApiReply ApiCommands::configurationRecord(FaultPlan::Mode fault) const {
    QByteArray bytes = record_;
    // The size and sum are taken before any fault is applied. ShortRecord therefore sends 400
    // bytes with a matching sum, while "size" still reports the full length.
    qint64 size = bytes.size();
    qint64 sum = ConfigRecord::byteSum(bytes);
    if (fault == FaultPlan::WrongSize)
        size = ConfigRecord::Size - 1;
    else if (fault == FaultPlan::WrongCrc)
        sum += 1;
    else if (fault == FaultPlan::ShortRecord) {
        bytes.truncate(400);
        sum = ConfigRecord::byteSum(bytes);
    }
    return ApiReply()
        .add(QStringLiteral("rc"), RcOk)
        .add(QStringLiteral("struct"), QString::fromLatin1(bytes.toBase64()))
        .add(QStringLiteral("size"), size)
        .add(QStringLiteral("crc"), sum);
}

ApiReply ApiCommands::lockTime() const {
    return ApiReply()
        .add(QStringLiteral("rc"), RcOk)
        .add(QStringLiteral("timestamp"), QDateTime::currentSecsSinceEpoch());
}

ApiReply ApiCommands::remoteRelease(const QueryItems &items, FaultPlan::Mode fault) {
    qint64 lockUser = 0;
    qint64 timestamp = 0;
    const bool idOk = toInt64(items.value(QStringLiteral("id")), &lockUser);
    const bool timeOk = toInt64(items.value(QStringLiteral("timestamp")), &timestamp);
    int rc = RcOk;
    // The InUse fault takes priority over every check, including a bad timestamp.
    if (fault == FaultPlan::InUse) {
        rc = RcReleaseInUse;
    } else if (!timeOk ||
               std::abs(timestamp - QDateTime::currentSecsSinceEpoch()) > ReleaseWindowSeconds) {
        rc = RcReleaseWrongTime;
    } else {
        // The count query runs even when "id" did not parse; lockUser is then 0, and the check
        // below turns that into rc 3.
        const SqlResult r = db_.exec(
            QStringLiteral("SELECT COUNT(*) FROM MEMBERS WHERE LOCKUSER = ? AND ACTIVE <> 0"),
            {lockUser});
        // The user must have a positive id and at least one active member row with that LOCKUSER.
        // Otherwise the release fails with rc 3.
        if (!idOk || lockUser <= 0 || !r.ok || r.rows.isEmpty() ||
            r.rows.first().first().toInt() == 0)
            rc = RcReleaseUnknownUser;
    }
    // Every outcome is recorded, the faulted ones included, together with the values as they were
    // parsed.
    db_.recordRelease(lockUser, timestamp, rc);
    return rcOnly(rc);
}

ApiReply ApiCommands::database(const QueryItems &items, Session *session) {
    const QString dbcmd = items.value(QStringLiteral("dbcmd"));
    // dbcmd 1 runs the query and stores its rows in the session, replacing any earlier result and
    // restarting the paging at row 0.
    if (dbcmd == QLatin1String("1")) {
        SqlResult r = db_.exec(items.value(QStringLiteral("query")));
        // Only the rows are moved out of r; r.ok and r.error are still read after this move.
        session->rows = std::move(r.rows);
        session->nextRow = 0;
        session->hasResult = r.ok;
        ApiReply reply = rcOnly(r.ok ? RcOk : RcFailed);
        if (!r.ok)
            reply.add(QStringLiteral("error"), r.error);
        return reply;
    }
    if (dbcmd == QLatin1String("2")) {
        // Without a pending result, a page request gets rc 1 with empty data and finished set to
        // 1.
        if (!session->hasResult) {
            return ApiReply()
                .add(QStringLiteral("rc"), RcFailed)
                .add(QStringLiteral("data"), QString())
                .add(QStringLiteral("finished"), 1);
        }
        const qsizetype from = session->nextRow;
        // Each call advances by pageSize rows. With 250 rows and a page size of 100, the third
        // call returns rows 200 to 249 with finished set to 1. An empty result is finished on the
        // first call.
        session->nextRow = std::min(session->rows.size(), from + settings_.pageSize);
        const bool finished = session->nextRow >= session->rows.size();
        ApiReply reply =
            ApiReply()
                .add(QStringLiteral("rc"), RcOk)
                .add(QStringLiteral("data"), rowsFragment(session->rows, from, settings_.pageSize))
                .add(QStringLiteral("finished"), finished ? 1 : 0);
        // After the last page the result is dropped, so another page request falls into the
        // no-result branch.
        if (finished) {
            session->hasResult = false;
            session->rows.clear();
        }
        return reply;
    }
    if (dbcmd == QLatin1String("3")) {
        const QString sql = items.value(QStringLiteral("query"));
        // A missing or non-numeric "rightsChanged" is recorded as 0.
        const int rightsChanged = items.value(QStringLiteral("rightsChanged")).toInt();
        const SqlResult r = db_.exec(sql);
        const int rc = r.ok ? RcOk : RcFailed;
        db_.recordChange(sql, rightsChanged, rc);
        ApiReply reply = rcOnly(rc);
        if (!r.ok)
            reply.add(QStringLiteral("error"), r.error);
        return reply;
    }
    return rcOnly(RcUnknownCommand);
}

ApiReply ApiCommands::changePassword(const QueryItems &items) {
    qint64 persNumber = 0;
    const QString password = items.value(QStringLiteral("newPasswd"));
    // A non-numeric persNumber gives rc 1 and an empty new password gives rc 2. An unknown
    // persNumber updates no rows, so it also gives rc 1.
    if (!toInt64(items.value(QStringLiteral("persNumber")), &persNumber))
        return rcOnly(RcFailed);
    if (password.isEmpty())
        return rcOnly(2);
    const SqlResult r =
        db_.exec(QStringLiteral("UPDATE MEMBERS SET PASSWORD = ? WHERE PERSNUMBER = ?"),
                 {password, persNumber});
    return rcOnly(r.ok && r.affected > 0 ? RcOk : RcFailed);
}

ApiReply ApiCommands::controllerCommand(const QueryItems &items) {
    bool ok = false;
    const int dvcmd = items.value(QStringLiteral("dvcmd")).toInt(&ok);
    qint64 userId = 0;
    // The parse result is ignored here, so a missing or malformed "userId" is used as 0.
    toInt64(items.value(QStringLiteral("userId")), &userId);
    if (!ok || dvcmd < 1 || dvcmd > 3)
        return ApiReply()
            .add(QStringLiteral("rc"), RcFailed)
            .add(QStringLiteral("data"), QString());
    // The command is recorded before it takes effect. Commands 1 and 3 act on the table; command 2
    // is only recorded.
    db_.recordCommand(dvcmd, userId);
    QString data;
    if (dvcmd == 1) {
        // The result of the delete is not checked; the reply below is rc 0 in any case.
        db_.exec(QStringLiteral("DELETE FROM CONTROLLER WHERE USERID = ?"), {userId});
    } else if (dvcmd == 3) {
        const SqlResult r =
            db_.exec(QStringLiteral("SELECT USERID FROM CONTROLLER ORDER BY rowid"));
        QStringList ids;
        for (const QStringList &row : r.rows)
            ids.append(row.value(0));
        // The user ids are listed in insertion order and joined by ";", for example "7;12". An
        // empty table gives empty data.
        data = ids.join(QLatin1Char(';'));
    }
    return ApiReply().add(QStringLiteral("rc"), RcOk).add(QStringLiteral("data"), data);
}
