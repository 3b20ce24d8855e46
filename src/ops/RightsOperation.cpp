/*
 * Applies a rights template to one lock user as a single operation. run checks for a stop or
 * removal, then takes the system's command slot, waiting up to rightsSlotSeconds. Under that slot
 * it finds the member again by database id, and only then writes the rights through the
 * connection's API. Each path ends in one finish call and returns. An audit entry is written when
 * the slot cannot be had and after the write, but not for the early cancel or removal or for the
 * gone check.
 */
#include "RightsOperation.h"

#include "CommandSlot.h"
#include "OperationTexts.h"
#include "api/LwTcpApi.h"
#include "audit/AuditAction.h"
#include "audit/AuditRecorder.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"

namespace {

// How long a rights change waits for a poll reading its lock system.
constexpr int rightsSlotSeconds = 20;

} // namespace

RightsOperation::RightsOperation(theLwConnection *record, const LockMember &member,
                                 const StdRights &rights)
    : LockOperation(nullptr), m_record(record), m_member(member), m_rights(rights) {}

void RightsOperation::run() {
    // Stopping wins over removal when both hold; LW_RC_ABANDONED marks that nothing was sent.
    if (stopping() || isRemoved(m_record)) {
        finish(resultOf(m_record,
                        stopping() ? OperationResult::Cancelled : OperationResult::Removed,
                        LW_RC_ABANDONED));
        return;
    }
    LockwardenConnection *connection = m_record->connection;
    const CommandSlot slot(connection->api(), rightsSlotSeconds);
    // The refused slot is audited with its code. Only LW_RC_BUSY is reported as Busy with the busy
    // text; any other slot code counts as Cancelled.
    if (!slot) {
        AuditRecorder::record(AuditRecorder::onSystem(AuditAction::rightsApply, connection)
                                  .withPerson(m_member.persNumber, m_member.lockUser)
                                  .withCode(slot.code()));
        finish(slot.code() == LW_RC_BUSY
                   ? resultOf(m_record, OperationResult::Busy, LW_RC_BUSY,
                              OperationTexts::busy(connection))
                   : resultOf(m_record, OperationResult::Cancelled, slot.code()));
        return;
    }
    // Found again by its database id: the table may have been read anew since the caller saw
    // it, and rights are only rewritten for the lock user they were meant for.
    const LockMember current = connection->memberById(m_member.id);
    // A differing id means no row was found under that id. An inactive row, or one that now holds
    // another personnel number, is also treated as gone, so the write never lands on a lock user
    // that has been reused.
    if (current.id != m_member.id || !current.active || current.persNumber != m_member.persNumber) {
        finish(resultOf(m_record, OperationResult::Gone, LW_RC_ABANDONED,
                        OperationTexts::gone(
                            OperationTexts::personHeader(m_member.lastName, m_member.firstName))));
        return;
    }
    // Marked started only once the slot is held and the member confirmed, so a busy or gone system
    // never shows as started.
    started(m_record);
    const int code = connection->api()->saveRights(current, m_rights);
    AuditRecorder::record(AuditRecorder::onSystem(AuditAction::rightsApply, connection)
                              .withPerson(current.persNumber, current.lockUser)
                              .withCode(code));
    // Invalidated and flagged whatever the save returned, so the rows are rebuilt from a fresh
    // read.
    connection->invalidateMembers();
    connection->status()->changed = true;
    OperationResult result =
        resultOf(m_record, code == 0 ? OperationResult::Done : OperationResult::Failed, code);
    result.membersChanged = true;
    // data carries the lock user number, so the caller can tell which row was rewritten.
    result.data = current.lockUser;
    finish(result);
}
