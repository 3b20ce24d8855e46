#include "RemoteRelease.h"

#include "MessageBoxQuestions.h"
#include "OperationPresenter.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "ops/OperationRunner.h"
#include "ops/OperationTexts.h"
#include "ops/ReleaseOperation.h"
#include "ui/lwTreeWidgetItem.h"

namespace {

// The selected lock user row with its lock system, or null when the selection is none.
const lwTreeWidgetItem *selectedLockUser(const lwTreeWidgetItem *row) {
    if (!row || row->kind != lwTreeWidgetItem::KindLockUser || !row->lockItem ||
        !row->lockItem->connection)
        return nullptr;
    return row;
}

} // namespace

QString RemoteRelease::failureText(int code) {
    return ReleaseOperation::failureText(code);
}

LockMember RemoteRelease::memberOf(const lwTreeWidgetItem &row) {
    LockMember member;
    member.lastName = row.lastName;
    member.firstName = row.firstName;
    member.title = row.title;
    member.id = row.id;
    member.lockUser = row.lockUser;
    member.oneOpen = row.oneOpen;
    member.active = row.active;
    member.persNumber = row.persNumber;
    return member;
}

void RemoteRelease::releaseSelected(LockFleet &fleet, OperationRunner &runner,
                                    const lwTreeWidgetItem *selected) {
    const lwTreeWidgetItem *row = selectedLockUser(selected);
    theLwConnection *record = row ? fleet.find(row->lockItem->connection) : nullptr;
    if (!record)
        return;
    // Copies: a poll may rebuild the rows while the question is open or the request runs.
    const LockMember member = memberOf(*row);
    auto *operation = new ReleaseOperation(record, member, &MessageBoxQuestions::instance());
    OperationPresenter::Style style;
    style.workingBox = true;
    style.boxHeader = OperationTexts::personHeader(member.lastName, member.firstName);
    new OperationPresenter(operation, style);
    runner.start(operation);
}

void RemoteRelease::releaseEverywhere(LockFleet &fleet, OperationRunner &runner,
                                      const lwTreeWidgetItem *selected) {
    const lwTreeWidgetItem *row = selectedLockUser(selected);
    if (!row)
        return;
    // Systems whose rows are greyed are busy right now and left out.
    QList<theLwConnection *> systems;
    for (theLwConnection *record : std::as_const(fleet.systems())) {
        if (!record->item || !record->item->isDisabled() || !record->connection->status()->ready())
            systems.append(record);
    }
    auto *operation = new ReleaseOperation(
        systems, row->persNumber, OperationTexts::personHeader(row->lastName, row->firstName),
        &MessageBoxQuestions::instance());
    OperationPresenter::Style style;
    style.workingBox = true;
    new OperationPresenter(operation, style);
    runner.start(operation);
}
