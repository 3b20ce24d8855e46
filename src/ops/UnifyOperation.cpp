/*
 * Runs the "take over changes" controller command, either on one system or across a list. On one
 * system it waits for the answer under a slot held up to unifySlotSeconds. Across the list, each
 * command is sent without waiting, and every answer is collected under one shared deadline. Each
 * sent command keeps its CommandSlot in a SentCommand until finishSent has recorded its answer and
 * read the members again. That means the system's slot is still held during that reread.
 */
#include "UnifyOperation.h"

#include "CommandSlot.h"
#include "OperationTexts.h"
#include "SentCommand.h"
#include "api/LwTcpApi.h"
#include "audit/AuditAction.h"
#include "audit/AuditRecorder.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "util/Utils.h"
#include "util/Wait.h"

#include <algorithm>

#include <memory>
#include <vector>

UnifyOperation::UnifyOperation(theLwConnection *record)
    : LockOperation(nullptr), m_systems{record}, m_all(false) {}

UnifyOperation::UnifyOperation(const QList<theLwConnection *> &systems)
    : LockOperation(nullptr), m_systems(systems), m_all(true) {}

void UnifyOperation::run() {
    if (m_all)
        unifyAll();
    else
        unifyOne();
}

void UnifyOperation::rereadMembers(theLwConnection *record) {
    record->connection->invalidateMembers();
    record->connection->members();
    record->connection->status()->changed = true;
}

void UnifyOperation::unifyOne() {
    theLwConnection *record = m_systems.constFirst();
    LockwardenConnection *connection = record->connection;
    if (isRemoved(record)) {
        finish(resultOf(record, OperationResult::Removed, LW_RC_ABANDONED));
        return;
    }
    // When the slot is refused, its code stands in for the command's result. A busy system is then
    // reported Busy below, and any other refusal goes on to the reread and a Failed result.
    const CommandSlot slot(connection->api(), unifySlotSeconds);
    if (slot)
        started(record);
    // A failed command is not reported: the members are read again in any case.
    const int code =
        slot ? connection->api()->execDvSerial(false, takeOverChanges, 0) : slot.code();
    AuditRecorder::record(AuditRecorder::onSystem(AuditAction::unify, connection).withCode(code));
    if (code == LW_RC_BUSY) {
        finish(resultOf(record, OperationResult::Busy, code, OperationTexts::busy(connection)));
        return;
    }
    // Checked after the command, so a stop during it gives Cancelled and skips the reread.
    if (stopping()) {
        finish(resultOf(record, OperationResult::Cancelled, code));
        return;
    }
    rereadMembers(record);
    OperationResult result =
        resultOf(record, code == 0 ? OperationResult::Done : OperationResult::Failed, code);
    result.membersChanged = true;
    finish(result);
}

void UnifyOperation::unifyAll() {
    std::vector<SentCommand> sent;
    for (theLwConnection *record : std::as_const(m_systems)) {
        LockwardenConnection *connection = record->connection;
        LwTcpApi *api = connection->api();
        if (finishedUnreachable(record))
            continue;
        // Being read by a poll: left out.
        if (connection->status()->updating.load()) {
            finish(resultOf(record, OperationResult::Skipped, LW_RC_ABANDONED));
            continue;
        }
        // In use by another command: busy, and nothing is sent.
        auto slot = std::make_unique<CommandSlot>(api, 0);
        int code = slot->code();
        quint64 request = 0;
        if (*slot) {
            started(record);
            // request 0 means nothing was sent. code then holds sendDvSerial's reason, or the
            // slot's code if the slot was refused.
            request = api->sendDvSerial(takeOverChanges, 0, &code);
        }
        if (request == 0) {
            // Nothing was sent: the system's result is that code, not whatever its last
            // command left behind.
            AuditRecorder::record(
                AuditRecorder::onSystem(AuditAction::unifyAll, connection).withCode(code));
            // Example: a slot refused with LW_RC_BUSY gives Busy; any other code, from the slot or
            // from sendDvSerial, gives Cancelled.
            finish(resultOf(record,
                            code == LW_RC_BUSY ? OperationResult::Busy : OperationResult::Cancelled,
                            code));
            continue;
        }
        // The slot moves into the SentCommand, so it stays held until the entry is erased after
        // finishSent.
        sent.push_back({record, request, std::move(slot)});
    }
    // Each answer is taken as it comes: every client's end of a request wakes this wait.
    auto wake = std::make_shared<Wait>();
    std::vector<QMetaObject::Connection> links;
    for (const SentCommand &command : sent) {
        LwTcpApi *api = command.record->connection->api();
        // With DirectConnection the lambda runs in whichever thread emits requestEnded, and it
        // only notifies the Wait. Each lambda holds its own copy of the shared_ptr, so the Wait
        // outlives this function for as long as a connection exists.
        links.push_back(QObject::connect(
            api, &LwTcpApi::requestEnded, api, [wake](quint64, bool, int) { wake->notify(); },
            Qt::DirectConnection));
    }
    // One deadline for the whole loop: unifyAllLimitSeconds (300 s, i.e. 300000 ms) passed through
    // Utils::scaledMs.
    const QDeadlineTimer deadline(Utils::scaledMs(qint64(unifyAllLimitSeconds) * 1000));
    while (!sent.empty()) {
        const auto ended = [](const SentCommand &command, bool *answered, int *rc) {
            return command.record->connection->api()->endedRequest(command.request, answered, rc);
        };
        // Wakes when stopping or when any request has ended. answered and rc are scratch values
        // here; the real ones are read again below.
        wake->until(deadline, [&] {
            bool answered = false;
            int rc = 0;
            return stopping() || std::any_of(sent.cbegin(), sent.cend(), [&](const SentCommand &c) {
                       return ended(c, &answered, &rc);
                   });
        });
        // Once the deadline has passed or a stop is asked, every remaining command is finished in
        // this pass, ended or not, so the outer loop ends.
        const bool timedOut = deadline.hasExpired() || stopping();
        // erase returns the next element, so the iterator is advanced by hand only when the entry
        // is kept.
        for (auto it = sent.begin(); it != sent.end();) {
            bool answered = false;
            int rc = LW_RC_NO_ANSWER;
            const bool done = ended(*it, &answered, &rc);
            if (!done && !timedOut) {
                ++it;
                continue;
            }
            finishSent(it->record, done, answered, rc);
            it = sent.erase(it);
        }
    }
    // Disconnected before returning, so requestEnded no longer wakes this Wait for later requests
    // on these clients.
    for (const QMetaObject::Connection &link : links)
        QObject::disconnect(link);
}

void UnifyOperation::finishSent(theLwConnection *record, bool ended, bool answered, int rc) {
    // A stop overrides any answer: the system is Cancelled with LW_RC_ABANDONED, with no audit
    // entry and no reread.
    if (stopping()) {
        finish(resultOf(record, OperationResult::Cancelled, LW_RC_ABANDONED));
        return;
    }
    // Not ended (cut off by the deadline) or ended without an answer: both are recorded as
    // LW_RC_NO_ANSWER and count as Failed.
    if (!ended || !answered)
        rc = LW_RC_NO_ANSWER;
    AuditRecorder::record(
        AuditRecorder::onSystem(AuditAction::unifyAll, record->connection).withCode(rc));
    OperationResult result =
        resultOf(record, rc == 0 ? OperationResult::Done : OperationResult::Failed, rc);
    if (ended) {
        // An answered system reads its members again (its slot still held); its rows are
        // rebuilt.
        rereadMembers(record);
        result.membersChanged = true;
    }
    finish(result);
}
