/*
 * Reconnects one lock system, either with the login it last used or with another user number and
 * password. run() ends at once when the system left the list or its slot is not free. Otherwise it
 * starts a new connection and reports Done with membersChanged set, so the caller reads the
 * system's table anew.
 */
#include "ReconnectOperation.h"

#include "CommandSlot.h"
#include "OperationTexts.h"
#include "api/LwTcpApi.h"
#include "audit/AuditAction.h"
#include "audit/AuditRecorder.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"

ReconnectOperation::ReconnectOperation(theLwConnection *record)
    : LockOperation(nullptr), m_record(record) {}

// Only this constructor sets m_other, whose presence makes run() log in as another user and audit
// it.
ReconnectOperation::ReconnectOperation(theLwConnection *record, qint64 userNumber,
                                       const QString &password)
    : LockOperation(nullptr), m_record(record) {
    LwLoginData login;
    login.userNumber = userNumber;
    login.password = password;
    m_other = login;
}

void ReconnectOperation::run() {
    LockwardenConnection *connection = m_record->connection;
    if (isRemoved(m_record)) {
        finish(resultOf(m_record, OperationResult::Removed, LW_RC_ABANDONED));
        return;
    }
    // Taken only when free: a command still running keeps its request.
    const CommandSlot slot(connection->api(), 0);
    // A busy slot ends as Busy with the busy notice; any other failure ends as Cancelled with the
    // slot's code.
    if (!slot) {
        finish(resultOf(
            m_record,
            slot.code() == LW_RC_BUSY ? OperationResult::Busy : OperationResult::Cancelled,
            slot.code(),
            slot.code() == LW_RC_BUSY ? OperationTexts::busy(connection) : OperationMessage{}));
        return;
    }
    started(m_record);
    // Starts from the system's current login, so login-as changes only the user number and
    // password.
    LwLoginData login = connection->status()->login();
    if (m_other) {
        login.userNumber = m_other->userNumber;
        login.password = m_other->password;
        AuditRecorder::record(AuditRecorder::onSystem(AuditAction::loginAs, connection)
                                  .withOutcome(AuditAction::started)
                                  .withDetail(QStringLiteral("user=%1").arg(login.userNumber)));
    } else {
        // Only the plain reconnect drops the cached members here.
        connection->invalidateMembers();
    }
    connection->api()->startConnect(login);
    // Reported with code 0 once startConnect() has returned; the slot is released when run()
    // returns.
    OperationResult result = resultOf(m_record, OperationResult::Done, 0);
    result.membersChanged = true;
    finish(result);
}
