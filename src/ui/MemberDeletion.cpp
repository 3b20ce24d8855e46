#include "MemberDeletion.h"

#include "LockRows.h"
#include "MessageBoxQuestions.h"
#include "OperationPresenter.h"
#include "RemoteRelease.h"
#include "locks/LockFleet.h"
#include "locks/theLwConnection.h"
#include "ops/DeactivationOperation.h"
#include "ops/OperationRunner.h"
#include "ui/lwTreeWidgetItem.h"

void MemberDeletion::deactivateLockUser(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                                        lwTreeWidgetItem *row) {
    theLwConnection *record = row ? fleet.find(row->connection) : nullptr;
    if (!record)
        return;
    // A copy of the table's record: a poll may read the table anew while the question is open
    // or the lock works.
    const std::optional<LockMember> member = RemoteRelease::lockUserOf(*record->connection, *row);
    if (!member) {
        RemoteRelease::tellGone(*row);
        return;
    }
    auto *operation = new DeactivationOperation(record, *member, &MessageBoxQuestions::instance());
    OperationPresenter::Style style;
    style.markText = true;
    style.unmarkWhenSent = true;
    new OperationPresenter(operation, runner, rows, style);
    runner.start(operation);
}
