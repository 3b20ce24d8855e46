/*
 * Changes one user's password on a list of lock systems in two passes, after dual-control approval
 * over the systems that are still listed and online. The first pass takes each system's slot and
 * sends the change, keeping record, request and slot together in a SentCommand. The second pass
 * awaits every answer against one shared deadline and releases each slot once its answer is in.
 * Each system's outcome is reported through finish().
 */
#include "PasswordChangeOperation.h"

#include "CommandSlot.h"
#include "OperationTexts.h"
#include "SentCommand.h"
#include "api/LwTcpApi.h"
#include "audit/AuditAction.h"
#include "audit/AuditRecorder.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "util/Utils.h"

#include <memory>
#include <vector>

namespace {

constexpr int passwordSlotSeconds = 20;

} // namespace

PasswordChangeOperation::PasswordChangeOperation(const QList<theLwConnection *> &systems,
                                                 qint64 userNumber, const QString &newPassword,
                                                 OperationQuestions *questions)
    : LockOperation(questions), m_systems(systems), m_userNumber(userNumber) {
    m_password = newPassword;
}

void PasswordChangeOperation::run() {
    // Under dual control the second person is proven at every system that will be sent to.
    QList<theLwConnection *> reachable;
    // Only systems still listed and online are put to the approver, since only they will be sent
    // to.
    for (theLwConnection *record : std::as_const(m_systems)) {
        if (!isRemoved(record) && record->connection->status()->ready())
            reachable.append(record);
    }
    if (!approved(Configurations::DualPassword, reachable, AuditAction::passwordChange)) {
        // approved() has already finished the reachable systems; the rest are ended here as
        // removed, offline or cancelled.
        for (theLwConnection *record : std::as_const(m_systems)) {
            if (!reachable.contains(record))
                finishedUnreachable(record);
        }
        return;
    }
    std::vector<SentCommand> sent;
    for (theLwConnection *record : std::as_const(m_systems)) {
        LockwardenConnection *connection = record->connection;
        if (finishedUnreachable(record))
            continue;
        // Waits up to passwordSlotSeconds (20 s) for the system's slot; a slot not taken leaves
        // its failure in code, so nothing is sent.
        auto slot = std::make_unique<CommandSlot>(connection->api(), passwordSlotSeconds);
        quint64 request = 0;
        int code = slot->code();
        if (*slot) {
            started(record);
            QString password = m_password;
            code = connection->changePassword(m_userNumber, password, &request);
            // The local copy of the password is wiped right after the send.
            SecretString::wipe(password);
        }
        // Every attempt is audited, including one whose slot was not taken.
        AuditRecorder::recordPasswordChange(connection, code, request);
        if (code == LW_RC_BUSY) {
            finish(resultOf(record, OperationResult::Busy, code, OperationTexts::busy(connection)));
            continue;
        }
        // A refused send or a missing request number leaves nothing to await, so the system ends
        // as Cancelled and its slot is released with this loop turn.
        if (code != 0 || request == 0) {
            finish(resultOf(record, OperationResult::Cancelled, LW_RC_ABANDONED));
            continue;
        }
        sent.push_back({record, request, std::move(slot)});
    }
    // The answers, all within one limit.
    const QDeadlineTimer deadline(Utils::scaledMs(qint64(answerSeconds) * 1000));
    // All answers share one deadline of answerSeconds (30 s, scaled by Utils::scaledMs) counted
    // from the end of sending, so a system awaited late gets only the time that is left.
    for (SentCommand &change : sent) {
        bool answered = false;
        int rc = LW_RC_NO_ANSWER;
        const bool ended =
            change.record->connection->api()->awaitEnded(change.request, deadline, &answered, &rc);
        // The slot is held until the answer is in or given up, so no other command reaches the
        // system in between.
        change.slot.reset();
        // A missing answer becomes LW_RC_ABANDONED when stopping and LW_RC_NO_ANSWER otherwise.
        // Then rc 0 is Done, LW_RC_ABANDONED is Cancelled, and any other code, such as a box's
        // refusal, is Failed.
        if (!ended || !answered)
            rc = stopping() ? LW_RC_ABANDONED : LW_RC_NO_ANSWER;
        finish(resultOf(change.record,
                        rc == 0 ? OperationResult::Done
                                : (rc == LW_RC_ABANDONED ? OperationResult::Cancelled
                                                         : OperationResult::Failed),
                        rc));
    }
}
