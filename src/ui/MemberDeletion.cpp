#include "MemberDeletion.h"

#include "MessageBoxQuestions.h"
#include "OperationPresenter.h"
#include "RemoteRelease.h"
#include "locks/LockFleet.h"
#include "ops/DeactivationOperation.h"
#include "ops/OperationRunner.h"
#include "ui/lwTreeWidgetItem.h"

void MemberDeletion::deactivateLockUser(LockFleet &fleet, OperationRunner &runner,
                                        lwTreeWidgetItem *row) {
    theLwConnection *record = row ? fleet.find(row->connection) : nullptr;
    if (!record)
        return;
    // A copy: the rows may be rebuilt by a poll while the question is open or the lock works.
    auto *operation = new DeactivationOperation(record, RemoteRelease::memberOf(*row),
                                                &MessageBoxQuestions::instance());
    OperationPresenter::Style style;
    style.markText = true;
    style.unmarkWhenSent = true;
    new OperationPresenter(operation, style);
    runner.start(operation);
}
