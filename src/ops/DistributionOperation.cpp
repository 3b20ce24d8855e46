/*
 * Copies one staff member onto each target system in turn, with one result per target. copyTo()
 * takes the system's command slot and picks the next free lock user number. It then chooses
 * between insert and update: a record with the same id is updated (after a question when it is
 * active), and an inactive record with the same personnel number is taken over. An active record
 * with that personnel number but another id skips the system. Member and rights are then saved,
 * the outcome audited and the member table invalidated.
 */
#include "DistributionOperation.h"

#include "CommandSlot.h"
#include "OperationTexts.h"
#include "api/LwTcpApi.h"
#include "audit/AuditAction.h"
#include "audit/AuditRecorder.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"

#include <QCoreApplication>

namespace {

// How long a distribution waits for another operation on its lock system.
constexpr int distributionSlotSeconds = 20;

} // namespace

DistributionOperation::DistributionOperation(const QList<theLwConnection *> &targets,
                                             const LockMember &staff, const StdRights &rights,
                                             bool askFirst, OperationQuestions *questions)
    : LockOperation(questions), m_targets(targets), m_staff(staff), m_rights(rights),
      m_askFirst(askFirst) {
    // copyTo() sets it on each copy to that system's next free number.
    m_staff.lockUser = 0; // the lock's to give
}

void DistributionOperation::run() {
    // With askFirst, one refusal declines every target before any slot is taken.
    if (m_askFirst &&
        !ask({QCoreApplication::translate("MemberDistribution", "Mitarbeiter Speichern"),
              QCoreApplication::translate("MemberDistribution",
                                          "%1, %2 (%3) an alle Schlösser übertragen?")
                  .arg(m_staff.lastName, m_staff.firstName, QString::number(m_staff.persNumber)),
              OperationMessage::Alert, OperationMessage::OkCancel})) {
        finishDeclined(m_targets);
        return;
    }
    // Each target gets one result. Once the operation is stopping, the remaining targets are
    // reported Cancelled without being contacted.
    for (theLwConnection *record : std::as_const(m_targets))
        finish(stopping() ? resultOf(record, OperationResult::Cancelled, LW_RC_ABANDONED)
                          : copyTo(record));
}

OperationResult DistributionOperation::copyTo(theLwConnection *record) {
    // A retired system is reported Removed before any slot is taken.
    if (isRemoved(record))
        return resultOf(record, OperationResult::Removed, LW_RC_ABANDONED);
    LockwardenConnection *connection = record->connection;
    LwTcpApi *api = connection->api();
    // The lock's member table stays as it is while this runs: no poll reads it in between.
    const CommandSlot slot(api, distributionSlotSeconds);
    // A slot not taken is still audited, with lock user 0 since no number was chosen.
    if (!slot) {
        AuditRecorder::record(AuditRecorder::onSystem(AuditAction::memberDistribute, connection)
                                  .withPerson(m_staff.persNumber, 0)
                                  .withCode(slot.code()));
        // Busy gets the busy notice; any other slot code, such as LW_RC_ABANDONED when quitting,
        // ends as Cancelled.
        if (slot.code() == LW_RC_BUSY)
            return resultOf(record, OperationResult::Busy, slot.code(),
                            OperationTexts::busy(connection));
        return resultOf(record, OperationResult::Cancelled, slot.code());
    }
    started(record);

    LockMember copy = m_staff;
    // Taken while the slot is held, so no other slot-holding command on this system hands out the
    // same number in between.
    copy.lockUser = api->nextFreeLockUser();
    const QString persNumber = QString::number(copy.persNumber);
    const QString server = connection->status()->serverName();
    bool update = false;
    // A record with the same database id is this person from an earlier distribution: it is
    // updated, not inserted, active or not.
    const LockMember sameId = api->memberById(copy.id);
    if (sameId.id > 0) {
        if (sameId.active) {
            const bool overwrite =
                ask({server,
                     QCoreApplication::translate(
                         "MemberDistribution",
                         "Es existiert bereits %1, %2 (%3) auf dem Schloss. Daten überschreiben?")
                         .arg(copy.lastName, copy.firstName, persNumber),
                     OperationMessage::Alert, OperationMessage::OkCancel});
            // The lock system may have been removed while the question was open.
            if (isRemoved(record))
                return resultOf(record, OperationResult::Removed, LW_RC_ABANDONED);
            // Declining the overwrite ends only this system; the loop in run() goes on with the
            // next target.
            if (!overwrite)
                return resultOf(record,
                                stopping() ? OperationResult::Cancelled : OperationResult::Declined,
                                LW_RC_ABANDONED);
        }
        update = true;
    } else {
        const LockMember samePersNumber = api->memberByPersNumber(copy.persNumber);
        // Example: staff id 12 with personnel number 4711 meets id 30 with 4711. If id 30 is
        // active the system is skipped; if it is inactive, id 30 is reused and updated.
        if (samePersNumber.id > 0 && samePersNumber.id != copy.id) {
            if (samePersNumber.active)
                return resultOf(record, OperationResult::Skipped, LW_RC_ABANDONED,
                                {server,
                                 QCoreApplication::translate(
                                     "MemberDistribution",
                                     "Es existiert bereits anderer Mitarbeiter als %1, %2 (%3) "
                                     "mit der selben Personalnummer auf dem Schloss.")
                                     .arg(copy.lastName, copy.firstName, persNumber),
                                 OperationMessage::Alert, OperationMessage::Cancel});
            // An inactive lock user with this personnel number is the same person: take it over.
            copy.id = samePersNumber.id;
            update = true;
        }
    }
    int code = api->saveMember(copy, update);
    // Once stopping, rights are not saved; the member may already be written, and the result
    // becomes Failed with LW_RC_ABANDONED.
    const int rights = stopping() ? LW_RC_ABANDONED : api->saveRights(copy, m_rights);
    // The member save's error wins, and the rights code counts only when the member was saved:
    // member 0 and rights 5 give 5.
    code = code != 0 ? code : rights;
    AuditRecorder::record(
        AuditRecorder::onSystem(AuditAction::memberDistribute, connection)
            .withPerson(copy.persNumber, copy.lockUser)
            .withOutcome(code != 0 ? AuditAction::outcomeOf(code)
                                   : QString::fromLatin1(update ? AuditAction::updated
                                                                : AuditAction::inserted))
            .withCode(code));
    // The system reads its members anew; its rows are rebuilt from the new list.
    connection->invalidateMembers();
    connection->status()->changed = true;
    OperationResult result =
        resultOf(record, code == 0 ? OperationResult::Done : OperationResult::Failed, code);
    result.membersChanged = true;
    // The lock user number given on this system, which can differ from system to system.
    result.data = copy.lockUser;
    return result;
}
