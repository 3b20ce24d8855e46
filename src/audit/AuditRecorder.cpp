/*
 * Builds audit entries about lock systems and writes them through the process-wide AuditLog.
 * onSystem and onHost fill in the system fields from a connection's status or from a bare host and
 * port, and record only forwards. recordPasswordChange writes one entry at once when the change
 * was not sent. Otherwise it waits for the request to end, learned either from the requestEnded
 * signal or by asking the API whether the request has already ended. A shared flag lets only the
 * first of the two write.
 */
#include "AuditRecorder.h"

#include "AuditAction.h"
#include "AuditLog.h"
#include "api/LwTcpApi.h"
#include "locks/LockwardenConnection.h"
#include "settings/StdRights.h"

#include <memory>

AuditEntry AuditRecorder::onSystem(const char *action, const LockwardenConnection *connection) {
    AuditEntry entry = AuditEntry::of(action);
    // A null connection gives an entry with no system fields.
    if (connection) {
        const LwStatusValues values = connection->status()->values();
        entry.onSystem(hostPort(values.login.host, values.login.port), values.serverName);
    }
    return entry;
}

AuditEntry AuditRecorder::onHost(const char *action, const QString &host, int port) {
    return AuditEntry::of(action).onSystem(hostPort(host, port), QString());
}

QString AuditRecorder::hostPort(const QString &host, int port) {
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

QString AuditRecorder::rightsDetail(const StdRights &rights) {
    QStringList parts;
    for (size_t lock = 0; lock < rights.rights.size(); ++lock) {
        QStringList ids;
        for (const int id : rights.rights[lock])
            ids << QString::number(id);
        parts << QStringLiteral("lock%1=%2").arg(lock + 1).arg(ids.join(QLatin1Char(',')));
    }
    parts << QStringLiteral("webLogin=%1")
                 .arg(rights.password.isEmpty() ? QStringLiteral("no") : QStringLiteral("yes"));
    return parts.join(QLatin1Char(' '));
}

void AuditRecorder::record(const AuditEntry &entry) {
    AuditLog::instance().record(entry);
}

void AuditRecorder::recordPasswordChange(LockwardenConnection *connection, int code,
                                         quint64 request) {
    // A nonzero code is recorded as it is. A zero code with no request is recorded as
    // LW_RC_ABANDONED.
    if (code != 0 || request == 0) {
        record(onSystem(AuditAction::passwordChange, connection)
                   .withCode(code != 0 ? code : LW_RC_ABANDONED));
        return;
    }
    LwTcpApi *api = connection->api();
    // One entry per request, from whichever tells its end first: the signal (delivered on the
    // lock system's thread, and not at all once the system is gone), or the client's record of
    // requests that ended before the listener was there (the client's thread runs on its own).
    struct Listener {
        QMetaObject::Connection connection;
        bool recorded = false;
    };
    // The flag and the connection handle are shared, so the signal's lambda and the direct check
    // below see the same ones. The copy inside the connected lambda keeps them alive.
    auto listener = std::make_shared<Listener>();
    // The answer is recorded on another thread: the approver of the change is taken along.
    const qint64 approver = AuditLog::ApproverScope::current();
    const auto recordOutcome = [connection, listener, approver](bool answered, int rc) {
        if (listener->recorded)
            return;
        // The flag is set before disconnecting and writing, so a later report of the same request
        // returns early.
        listener->recorded = true;
        QObject::disconnect(listener->connection);
        AuditEntry entry = onSystem(AuditAction::passwordChange, connection);
        entry.approver = approver;
        // Both "no answer" and LW_RC_NO_ANSWER give noAnswer without a code. Otherwise rc 0 is ok
        // and any other rc is rejected, each with its code.
        if (!answered || rc == LW_RC_NO_ANSWER)
            entry.withOutcome(AuditAction::noAnswer);
        else
            entry
                .withOutcome(QString::fromLatin1(rc == 0 ? AuditAction::ok : AuditAction::rejected))
                .withCode(rc);
        record(entry);
    };
    // The connection is the context object, so the slot is dropped together with it.
    listener->connection =
        QObject::connect(api, &LwTcpApi::requestEnded, connection,
                         [request, recordOutcome](quint64 ended, bool answered, int rc) {
                             if (ended == request)
                                 recordOutcome(answered, rc);
                         });
    bool answered = false;
    int rc = LW_RC_NO_ANSWER;
    // This check runs after the connect. A request that ended earlier is caught here, and one that
    // ends later is caught by the signal.
    if (api->endedRequest(request, &answered, &rc))
        recordOutcome(answered, rc);
}
