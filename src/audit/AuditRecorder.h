#pragma once

#include "AuditEntry.h"

#include <QString>

class LockwardenConnection;
struct StdRights;

// What the console's commands call to leave their trace: entries about a lock system filled in
// from its connection, written into the console's trail (AuditLog::instance()).
class AuditRecorder {
public:
    // An entry for `action` on the lock system of `connection`: its host:port and server name.
    static AuditEntry onSystem(const char *action, const LockwardenConnection *connection);
    // An entry for `action` on a lock system known by host and port only.
    static AuditEntry onHost(const char *action, const QString &host, int port);
    static QString hostPort(const QString &host, int port);
    // The standard rights template's rights per lock, and whether it sets a web password (never
    // the password): "lock1=1,2 lock2= lock3=10 webLogin=yes".
    static QString rightsDetail(const StdRights &rights);

    // Writes `entry` into the console's trail; a failure is reported by the trail itself.
    static void record(const AuditEntry &entry);

    // Records the password change on `connection`: at once when it was not sent (`code`),
    // else with the box's answer to `request` once it arrives (or once the request ends
    // without one).
    static void recordPasswordChange(LockwardenConnection *connection, int code, quint64 request);
};
