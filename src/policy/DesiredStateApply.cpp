/*
 * Carries out a plan's changes on one lock system. run takes the slot (up to applySlotSeconds),
 * requires the status to be ready, and reads the whole member table once. It then hands that table
 * to apply for each change in order. apply checks the change against the table, writes through the
 * API, and updates the table in place, so later changes see the ids, lock user numbers and active
 * flags of earlier ones. Each change yields one ChangeResult through record, which appends under
 * m_resultsMutex and emits changeDone. That lets changeResults be read from other threads while
 * the run goes on.
 */
#include "DesiredStateApply.h"

#include "DesiredStateFile.h"

#include "api/LwConstants.h"
#include "api/LwTcpApi.h"
#include "audit/AuditAction.h"
#include "audit/AuditRecorder.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "ops/CommandSlot.h"
#include "ops/OperationTexts.h"

#include <QSet>

#include <algorithm>

namespace {

// How long an apply waits for a poll reading its lock system.
constexpr int applySlotSeconds = 20;

// Whether the box's row is still what the plan saw: names, title, active and rights.
bool unchanged(const LockMember &now, const LockMember &planned) {
    // active is compared as a boolean, so any two nonzero values count as equal.
    if (now.id != planned.id || now.persNumber != planned.persNumber ||
        now.lockUser != planned.lockUser || (now.active != 0) != (planned.active != 0) ||
        now.lastName != planned.lastName || now.firstName != planned.firstName ||
        now.title != planned.title)
        return false;
    // Rights are compared per lock in their nameable form only: 1 to 99, sorted, repeats removed.
    // A right outside that range, or a repeated one, therefore never makes a row count as changed.
    for (size_t lock = 0; lock < now.rights.size(); ++lock) {
        if (DesiredStateFile::nameableRights(now.rights[lock]) !=
            DesiredStateFile::nameableRights(planned.rights[lock]))
            return false;
    }
    return true;
}

// The returned pointer points into table. apply uses it within one call only, and it appends to
// table only in the Add case, where no pointer from here is used.
LockMember *byId(QList<LockMember> &table, int id) {
    for (LockMember &m : table) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

bool holdsPerson(const QList<LockMember> &table, qint64 persNumber) {
    return std::any_of(table.begin(), table.end(),
                       [persNumber](const LockMember &m) { return m.persNumber == persNumber; });
}

// Returns preferred if it is positive and held by no active row, otherwise the lowest free number.
// Example: active rows hold 1, 2 and 4. freeLockUser(table) gives 3, preferred 4 also gives 3, and
// preferred 5 gives 5. Numbers held only by inactive rows count as free.
int freeLockUser(const QList<LockMember> &table, int preferred = 0) {
    QSet<int> used;
    for (const LockMember &m : table) {
        if (m.active != 0)
            used.insert(m.lockUser);
    }
    if (preferred > 0 && !used.contains(preferred))
        return preferred;
    int n = 1;
    while (used.contains(n))
        ++n;
    return n;
}

// Includes active and the lock user number, so a reactivation, or a move to a new lock user
// number, always goes through saveMember.
bool sameNames(const LockMember &a, const LockMember &b) {
    return a.lastName == b.lastName && a.firstName == b.firstName && a.title == b.title &&
           (a.active != 0) == (b.active != 0) && a.lockUser == b.lockUser;
}

bool sameRights(const LockMember &a, const LockMember &b) {
    for (size_t lock = 0; lock < a.rights.size(); ++lock) {
        if (DesiredStateFile::nameableRights(a.rights[lock]) !=
            DesiredStateFile::nameableRights(b.rights[lock]))
            return false;
    }
    return true;
}

} // namespace

DesiredStateApply::DesiredStateApply(theLwConnection *record,
                                     const QList<DesiredStatePlan::PlannedChange> &changes,
                                     const StdRights &stdRights)
    : LockOperation(nullptr), m_record(record), m_stdRights(stdRights) {
    // Exempt changes are dropped here, so ChangeResult::index and m_changes positions count only
    // the changes that are kept.
    for (const DesiredStatePlan::PlannedChange &change : changes) {
        if (change.action != DesiredStatePlan::Exempt)
            m_changes.append(change);
    }
}

QList<DesiredStateApply::ChangeResult> DesiredStateApply::changeResults() const {
    std::lock_guard locker(m_resultsMutex);
    return m_results;
}

QString DesiredStateApply::outcomeText(ChangeOutcome outcome) {
    switch (outcome) {
    case Applied:
        return tr("übernommen");
    case Failed:
        return tr("fehlgeschlagen");
    case ChangedSincePlan:
        return tr("geändert seit der Planung");
    case NotSent:
        return tr("nicht gesendet");
    }
    return QString();
}

QString DesiredStateApply::outcomeKey(ChangeOutcome outcome) {
    switch (outcome) {
    case Applied:
        return QStringLiteral("applied");
    case Failed:
        return QStringLiteral("failed");
    case ChangedSincePlan:
        return QStringLiteral("changed-since-plan");
    case NotSent:
        return QStringLiteral("not-sent");
    }
    return QString();
}

// changeDone is emitted outside the lock, so a directly connected slot can call changeResults
// without blocking on the non-recursive mutex.
void DesiredStateApply::record(const ChangeResult &result) {
    int done = 0;
    {
        std::lock_guard locker(m_resultsMutex);
        m_results.append(result);
        done = int(m_results.size());
    }
    emit changeDone(result, done, int(m_changes.size()));
}

void DesiredStateApply::run() {
    // Marks every change NotSent with the same code, then finishes the system with the given
    // outcome.
    const auto notSent = [this](OperationResult::Outcome outcome, int code,
                                const OperationMessage &notice = {}) {
        for (int i = 0; i < m_changes.size(); ++i)
            record({i, NotSent, code, m_changes[i].lockUser});
        finish(resultOf(m_record, outcome, code, notice));
    };
    if (stopping() || isRemoved(m_record)) {
        notSent(stopping() ? OperationResult::Cancelled : OperationResult::Removed,
                LW_RC_ABANDONED);
        return;
    }
    LockwardenConnection *connection = m_record->connection;
    LwTcpApi *api = connection->api();
    const CommandSlot slot(api, applySlotSeconds);
    if (!slot) {
        if (slot.code() == LW_RC_BUSY)
            notSent(OperationResult::Busy, LW_RC_BUSY, OperationTexts::busy(connection));
        else
            notSent(OperationResult::Cancelled, slot.code());
        return;
    }
    // Checked once the slot is held. A system that is not ready is Skipped with nothing sent.
    if (!connection->status()->ready()) {
        notSent(OperationResult::Skipped, LW_RC_ABANDONED);
        return;
    }
    started(m_record);
    // The table as the box has it now, read under the slot: what each change is checked
    // against, and kept up to date with what this run writes.
    bool complete = false;
    // An incomplete read stops the run before any change, because every stale check and
    // free-number choice depends on this table.
    QList<LockMember> table = api->readMembers(&complete);
    if (!complete) {
        notSent(OperationResult::Failed, LW_RC_NO_ANSWER);
        return;
    }
    // One past the largest id, and at least 1. Example: ids 3, 7 and 5 give 8; an empty table
    // gives 1. Each addition takes it and then increments it.
    int nextId = 1;
    for (const LockMember &m : std::as_const(table))
        nextId = std::max(nextId, m.id + 1);

    int firstFailure = 0;
    bool anyWritten = false;
    bool allApplied = true;
    for (int i = 0; i < m_changes.size(); ++i) {
        // After a stop or removal, each remaining change is still recorded, as NotSent, and
        // allApplied turns false.
        if (stopping() || isRemoved(m_record)) {
            record({i, NotSent, LW_RC_ABANDONED, m_changes[i].lockUser});
            allApplied = false;
            continue;
        }
        const ChangeResult result = apply(i, table, &nextId);
        // Failed counts as written because a write was attempted. ChangedSincePlan and NotSent
        // leave the table alone and do not.
        anyWritten = anyWritten || result.outcome == Applied || result.outcome == Failed;
        allApplied = allApplied && result.outcome == Applied;
        if (result.outcome == Failed && firstFailure == 0)
            firstFailure = result.code;
        record(result);
    }
    if (anyWritten) {
        connection->invalidateMembers();
        connection->status()->changed = true;
    }
    // Example: results Applied, Failed with code 5, then Failed with code 9 give Failed with code
    // 5. All Applied gives Done with 0. One ChangedSincePlan with no failure and no stop gives
    // Done with LW_RC_ABANDONED.
    OperationResult result =
        resultOf(m_record,
                 firstFailure != 0 ? OperationResult::Failed
                 : stopping()      ? OperationResult::Cancelled
                                   : OperationResult::Done,
                 firstFailure != 0 ? firstFailure : (allApplied ? 0 : LW_RC_ABANDONED));
    result.membersChanged = anyWritten;
    finish(result);
}

DesiredStateApply::ChangeResult DesiredStateApply::apply(int index, QList<LockMember> &table,
                                                         int *nextId) {
    const DesiredStatePlan::PlannedChange &change = m_changes[index];
    LockwardenConnection *connection = m_record->connection;
    LwTcpApi *api = connection->api();
    ChangeResult result{index, Applied, 0, change.lockUser};
    // Reads result.lockUser when called, so it reports the number chosen in the Add or Reactivate
    // branch.
    const auto audit = [&](int code, const QString &detail) {
        AuditRecorder::record(AuditRecorder::onSystem(AuditAction::desiredStateApply, connection)
                                  .withPerson(change.persNumber, result.lockUser)
                                  .withCode(code)
                                  .withDetail(detail));
    };
    const QString action = QStringLiteral("action=") + DesiredStatePlan::actionKey(change.action);

    // The person or lock user as the plan saw it, or nothing of the person for an addition.
    LockMember *now = change.current ? byId(table, change.current->id) : nullptr;
    const bool stale = change.current ? (!now || !unchanged(*now, *change.current))
                                      : holdsPerson(table, change.persNumber);
    if (stale) {
        result.outcome = ChangedSincePlan;
        result.code = LW_RC_ABANDONED;
        AuditRecorder::record(AuditRecorder::onSystem(AuditAction::desiredStateApply, connection)
                                  .withPerson(change.persNumber, change.lockUser)
                                  .withOutcome(AuditAction::abandoned)
                                  .withDetail(action + QStringLiteral(" changed-since-plan")));
        return result;
    }

    int code = 0;
    switch (change.action) {
    case DesiredStatePlan::Add: {
        LockMember added = change.target;
        // id and lock user number come from the run's table, so two additions in one run get
        // different ones. The row is appended even when a save fails, so its number stays taken
        // for the rest of the run.
        added.id = (*nextId)++;
        added.active = 1;
        added.oneOpen = 0;
        added.lockUser = freeLockUser(table);
        result.lockUser = added.lockUser;
        // The template's web password is given only when templateRights is set; otherwise the
        // password is an empty QString.
        StdRights rights{added.rights, change.templateRights ? m_stdRights.password : QString()};
        code = api->saveMember(added, false);
        // Rights are written only after the member row itself was saved.
        if (code == 0)
            code = api->saveRights(added, rights);
        table.append(added);
        break;
    }
    case DesiredStatePlan::Reactivate:
    case DesiredStatePlan::Change: {
        LockMember target = change.target;
        target.id = now->id;
        target.active = 1;
        if (change.action == DesiredStatePlan::Reactivate)
            target.lockUser = freeLockUser(table, now->lockUser);
        result.lockUser = target.lockUser;
        // Only the parts that differ are written. target replaces the table row even when a write
        // fails.
        if (!sameNames(*now, target))
            code = api->saveMember(target, true);
        if (code == 0 && !sameRights(*now, target))
            code = api->saveRights(target, StdRights{target.rights, QString()});
        *now = target;
        break;
    }
    case DesiredStatePlan::Deactivate: {
        int controllerRc = 0;
        // Two codes come back: the statement's own and the controller's. The row is marked
        // inactive in the table either way, so its number is free for later additions in this run.
        code = api->deactivateMember(now->id, &controllerRc);
        now->active = 0;
        result.code = code;
        // Example: code 0 with controllerRc 3 gives Failed with code 3. A nonzero code is kept as
        // it is, and the controller code goes only into the audit detail.
        result.outcome = code == 0 && controllerRc == 0 ? Applied : Failed;
        if (code == 0 && controllerRc != 0)
            result.code = controllerRc;
        audit(result.code, action + QStringLiteral(" controller=%1").arg(controllerRc));
        return result;
    }
    // Never reached after the constructor's filter. If it were, it would end Applied with code 0.
    case DesiredStatePlan::Exempt:
        break;
    }
    result.code = code;
    result.outcome = code == 0 ? Applied : Failed;
    audit(code, action);
    return result;
}
