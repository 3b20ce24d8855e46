/*
 * Switches the console to another login. It records the change in the audit log, makes the audit
 * log use the new user number as its console user, and stores the number and password as the
 * fleet's login data.
 */
#include "LoginChange.h"

#include "audit/AuditAction.h"
#include "audit/AuditLog.h"
#include "audit/AuditRecorder.h"
#include "locks/LockFleet.h"

void LoginChange::apply(LockFleet &fleet, qint64 userNumber, const QString &password) {
    AuditRecorder::record(AuditEntry::of(AuditAction::loginChange)
                              .withOutcome(AuditAction::ok)
                              .withDetail(QStringLiteral("user=%1").arg(userNumber)));
    AuditLog::instance().setConsoleUser(userNumber);
    fleet.login().userNumber = userNumber;
    fleet.login().password = password;
}
