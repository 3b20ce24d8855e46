/*
 * Checks a second person's approval by logging that person into each given lock system with a
 * fresh client, waiting for all logins to end, and turning each outcome into a verdict. The result
 * is approved only when every system approves, there is at least one system, and the wait was not
 * quit. Status listeners on the network thread wake the wait through a shared hand-over that is
 * cut before check returns. refusalText and record turn a result into text and an audit entry.
 */
#include "ApprovalCheck.h"

#include "api/LwConstants.h"
#include "api/LwNetworkThread.h"
#include "api/LwTcpApi.h"
#include "audit/AuditAction.h"
#include "audit/AuditRecorder.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "settings/SecretString.h"
#include "util/Utils.h"
#include "util/Wait.h"

#include <memory>
#include <mutex>

namespace {

// A login has ended: the client is online, or its chain stopped with a state of its own.
bool ended(const LwLockStatus &status) {
    const LwStatusValues v = status.values();
    // A chain that stopped with a non-OK state counts as ended even though it is not ready.
    return v.ready || v.state != LW_STATE_OK;
}

} // namespace

QString ApprovalCheck::verdictText(Verdict verdict) {
    switch (verdict) {
    case Approved:
        return tr("freigegeben");
    case Refused:
        return tr("Freigabe abgelehnt: Anmeldung abgelehnt");
    case SamePerson:
        return tr("gleiche Person");
    case Unreachable:
        return tr("nicht erreichbar");
    }
    // Reached only for a value outside the enum, which gives an empty text.
    return QString();
}

QString ApprovalCheck::refusalText(const Result &result) {
    QStringList lines;
    for (const SystemVerdict &system : result.systems) {
        // Approved systems are left out, so an approved, uncancelled result gives an empty text.
        if (system.verdict != Approved)
            lines.append(QStringLiteral("%1: %2").arg(system.name, verdictText(system.verdict)));
    }
    if (result.cancelled)
        lines.append(tr("abgebrochen"));
    return lines.join(QLatin1Char('\n'));
}

ApprovalCheck::Result ApprovalCheck::check(const QList<theLwConnection *> &records, qint64 approver,
                                           const QString &password) {
    Result result;
    // The clients' status listeners run on the network thread and may still run after this
    // function returned: they reach the wait through a hand-over that is cut before it ends.
    Wait wait;
    struct HandOver {
        std::mutex mutex;
        Wait *wait = nullptr;
    };
    // The hand-over is shared with the listeners, so it outlives this frame, while wait lives only
    // on the stack.
    auto handOver = std::make_shared<HandOver>();
    handOver->wait = &wait;
    struct Login {
        SystemVerdict verdict;
        LwTcpApi *api = nullptr;
    };
    QList<Login> logins;
    for (theLwConnection *record : records) {
        Login login;
        login.verdict.record = record;
        const LwStatusValues values = record->connection->status()->values();
        login.verdict.name =
            values.serverName.isEmpty()
                ? QStringLiteral("%1:%2").arg(values.login.host).arg(values.login.port)
                : values.serverName;
        // A system whose own login user is the approver is not logged into, and its verdict blocks
        // approval.
        if (values.login.userNumber == approver) {
            login.verdict.verdict = SamePerson;
        } else if (!values.ready || record->connection->api()->isRetired()) {
            login.verdict.verdict = Unreachable;
        } else {
            LwLoginData data = values.login;
            data.userNumber = approver;
            data.password = password;
            login.api = new LwTcpApi();
            login.api->setLogin(data);
            login.api->status()->changed.setListener([handOver] {
                std::lock_guard locker(handOver->mutex);
                if (handOver->wait)
                    handOver->wait->notify();
            });
            LwNetworkThread::adopt(login.api);
            login.api->startConnect(data);
            // Only this local copy of the password is wiped, once the connect has been started.
            SecretString::wipe(data.password);
        }
        logins.append(login);
    }
    const Wait::Result waited =
        wait.until(QDeadlineTimer(Utils::scaledMs(qint64(loginSeconds) * 1000)), [&logins] {
            for (const Login &login : logins) {
                if (!login.api)
                    continue;
                // Cleared before it is read: a change after this reading sets it again.
                login.api->status()->changed = false;
                if (!ended(*login.api->status()))
                    return false;
            }
            return true;
        });
    {
        std::lock_guard locker(handOver->mutex);
        // From here on, a late listener finds null and leaves the finished stack wait alone.
        handOver->wait = nullptr;
    }
    // A timeout is not a cancellation; logins still running at that point get Unreachable below.
    result.cancelled = waited == Wait::Quitting;
    // Without any system to prove it, nobody is proven.
    bool approved = !result.cancelled && !logins.isEmpty();
    for (Login &login : logins) {
        if (login.api) {
            const LwStatusValues v = login.api->status()->values();
            login.verdict.state = v.state;
            // Only a wrong login or a missing permission counts as refusal; any other failure, a
            // timeout included, counts as unreachable.
            if (v.ready)
                login.verdict.verdict = Approved;
            else if (v.state == LW_STATE_WRONG_LOGIN || v.state == LW_STATE_NO_PERMISSION)
                login.verdict.verdict = Refused;
            else
                login.verdict.verdict = Unreachable;
            // Its session is let go: nothing is sent under it, ever.
            login.api->retire();
            LwNetworkThread::dispose(login.api);
        }
        // Every system, skipped ones too, must be Approved for the whole check to pass.
        approved = approved && login.verdict.verdict == Approved;
        result.systems.append(login.verdict);
    }
    result.approved = approved;
    return result;
}

void ApprovalCheck::record(const char *forAction, int systems, qint64 approver,
                           const Result *result) {
    // systems is the count the caller gives, not the size of result->systems.
    QString detail = QStringLiteral("for=%1 systems=%2").arg(QLatin1String(forAction)).arg(systems);
    // A null result records the check as abandoned, with no reason.
    const char *outcome = AuditAction::abandoned;
    if (result) {
        outcome = result->approved ? AuditAction::ok : AuditAction::rejected;
        if (!result->approved)
            detail += QStringLiteral(" reason=") +
                      result->message().replace(QLatin1Char('\n'), QLatin1String("; "));
    }
    AuditEntry entry =
        AuditEntry::of(AuditAction::approval).withOutcome(outcome).withDetail(detail);
    entry.approver = approver;
    AuditRecorder::record(entry);
}
