/*
 * Deletes one lock user from one lock system. It asks the administrator first, checks that the
 * system is still in the list, and gets dual-control approval when that is configured. It then
 * takes the system's command slot, finds the member again by database id and calls
 * deactivateMember. The attempt is audited with its code, the system is made to read its members
 * anew, and exactly one result goes to finish().
 */
#include "DeactivationOperation.h"

#include "CommandSlot.h"
#include "OperationTexts.h"
#include "api/LwTcpApi.h"
#include "audit/AuditAction.h"
#include "audit/AuditRecorder.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"

#include <QCoreApplication>

namespace {

// How long a deactivation waits for another operation on its lock system.
constexpr int deactivationSlotSeconds = 20;

} // namespace

DeactivationOperation::DeactivationOperation(theLwConnection *record, const LockMember &member,
                                             OperationQuestions *questions)
    : LockOperation(questions), m_record(record), m_member(member) {}

void DeactivationOperation::run() {
    LockwardenConnection *connection = m_record->connection;
    const QString header = OperationTexts::personHeader(m_member.lastName, m_member.firstName);
    if (!ask({header,
              QCoreApplication::translate("MemberDeletion",
                                          "Soll der Schlossbenutzer wirklich gelöscht werden?"),
              OperationMessage::Question, OperationMessage::OkCancel})) {
        // finishDeclined() reports Declined, or Cancelled when the operation is stopping.
        finishDeclined({m_record});
        return;
    }
    // Checked after the question, since the system may have been removed while it was open.
    if (isRemoved(m_record)) {
        finish(resultOf(m_record, OperationResult::Removed, LW_RC_ABANDONED));
        return;
    }
    // When approved() returns false it has already finished this system with a result, so nothing
    // more is reported here.
    if (!approved(Configurations::DualDeactivate, {m_record}, AuditAction::lockUserDelete))
        return;
    // Held until run() returns. A slot held by another command gives LW_RC_BUSY at once, and
    // quitting gives LW_RC_ABANDONED.
    const CommandSlot slot(connection->api(), deactivationSlotSeconds);
    // When the slot was not taken, this stays the slot's code, so the audit below still records
    // busy or abandoned attempts.
    int code = slot.code();
    int controllerRc = 0;
    if (slot) {
        // Found again by its database id: the table may have been read anew meanwhile.
        if (connection->memberById(m_member.id).id != m_member.id) {
            finish(resultOf(m_record, OperationResult::Gone, LW_RC_ABANDONED,
                            OperationTexts::gone(header)));
            return;
        }
        started(m_record);
        code = connection->api()->deactivateMember(m_member.id, &controllerRc);
    }
    // The lock user is inactive in the database, but the controller may still know it.
    const bool controllerFailed = code == 0 && controllerRc != 0;
    // Every attempt past approval is audited, busy or abandoned slots included; only a member that
    // vanished returns before this.
    AuditEntry entry = AuditRecorder::onSystem(AuditAction::lockUserDelete, connection)
                           .withPerson(m_member.persNumber, m_member.lockUser);
    if (controllerFailed)
        entry.withOutcome(QString::fromLatin1(AuditAction::controllerFailed))
            .withDetail(QStringLiteral("controller=%1").arg(controllerRc));
    AuditRecorder::record(entry.withCode(code));
    // A busy system had nothing written, so its member table is not invalidated.
    if (code == LW_RC_BUSY) {
        finish(resultOf(m_record, OperationResult::Busy, code, OperationTexts::busy(connection)));
        return;
    }
    // LW_RC_ABANDONED with no slot means the slot was refused while quitting. The same code
    // returned by deactivateMember itself falls through to Failed.
    if (code == LW_RC_ABANDONED && !slot) {
        finish(resultOf(m_record, OperationResult::Cancelled, code));
        return;
    }
    // Any other outcome, failures included, makes the system read its members anew, since the
    // database may have changed.
    connection->invalidateMembers();
    connection->status()->changed = true;
    // A controller failure still counts as Done because code is 0; the alert is left out while
    // stopping.
    OperationResult result = resultOf(
        m_record, code == 0 ? OperationResult::Done : OperationResult::Failed, code,
        controllerFailed && !stopping()
            ? OperationMessage{header,
                               QCoreApplication::translate(
                                   "MemberDeletion",
                                   "Der Schlossbenutzer wurde deaktiviert, aber die Steuerung "
                                   "hat das Löschen nicht bestätigt. Die Steuerung kennt ihn "
                                   "möglicherweise noch."),
                               OperationMessage::Alert, OperationMessage::Ok}
            : OperationMessage{});
    result.membersChanged = true;
    // The controller's return code travels with the result, 0 when the controller confirmed.
    result.data = controllerRc;
    finish(result);
}
