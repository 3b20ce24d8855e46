#include "RemoteRelease.h"

#include "LockRows.h"
#include "MessageBoxQuestions.h"
#include "OperationPresenter.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "ops/OperationRunner.h"
#include "ops/OperationTexts.h"
#include "ops/ReleaseOperation.h"
#include "ui/lwTreeWidgetItem.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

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

std::optional<LockMember> RemoteRelease::lockUserOf(const LockwardenConnection &connection,
                                                    const lwTreeWidgetItem &row) {
    const LockMember &shown = row.member();
    LockMember member = connection.memberById(shown.id);
    // Database id 0 is a lock user's too; a table without it answers with an empty record.
    const bool found =
        member.id == shown.id && (shown.id != 0 || (member.persNumber == shown.persNumber &&
                                                    member.lockUser == shown.lockUser));
    if (!found)
        return std::nullopt;
    return member;
}

void RemoteRelease::tellGone(const lwTreeWidgetItem &row) {
    // Shown from the event loop, as an operation's result is: the command returns at once.
    QTimer::singleShot(0, qApp,
                       [message = OperationTexts::gone(OperationTexts::personHeader(
                            row.member().lastName, row.member().firstName))] {
                           OperationPresenter::tell(message);
                       });
}

void RemoteRelease::releaseSelected(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                                    const lwTreeWidgetItem *selected) {
    const lwTreeWidgetItem *row = selectedLockUser(selected);
    theLwConnection *record = row ? fleet.find(row->lockItem->connection) : nullptr;
    if (!record)
        return;
    // A copy of the table's record: a poll may read the table anew while the question is open
    // or the request runs.
    const std::optional<LockMember> member = lockUserOf(*record->connection, *row);
    if (!member) {
        tellGone(*row);
        return;
    }
    auto *operation = new ReleaseOperation(record, *member, &MessageBoxQuestions::instance());
    OperationPresenter::Style style;
    style.workingBox = true;
    style.boxHeader = OperationTexts::personHeader(member->lastName, member->firstName);
    new OperationPresenter(operation, runner, rows, style);
    runner.start(operation);
}

void RemoteRelease::releaseAllLockUsers(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                                        theLwConnection *selected) {
    if (!selected || !fleet.contains(selected))
        return;
    auto *operation = new ReleaseOperation(selected, &MessageBoxQuestions::instance());
    OperationPresenter::Style style;
    style.workingBox = true;
    auto *presenter = new OperationPresenter(operation, runner, rows, style);
    // The results arrive before the end, in order, on this thread.
    auto released = std::make_shared<int>(0);
    QObject::connect(operation, &LockOperation::systemFinished, presenter,
                     [released](const OperationResult &result) {
                         if (result.succeeded())
                             ++*released;
                     });
    presenter->onFinished = [released, header = selected->connection->status()->serverName()] {
        if (*released > 0)
            OperationPresenter::tell(
                {header,
                 QCoreApplication::translate("RemoteRelease",
                                             "%n Schlossbenutzer wurden freigeschaltet.", nullptr,
                                             *released),
                 OperationMessage::Time, OperationMessage::Ok});
    };
    runner.start(operation);
}

void RemoteRelease::releaseEverywhere(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                                      const lwTreeWidgetItem *selected) {
    const lwTreeWidgetItem *row = selectedLockUser(selected);
    const theLwConnection *selectedSystem = row ? fleet.find(row->lockItem->connection) : nullptr;
    if (!selectedSystem)
        return;
    // The person as the selected system's table has it; each system finds it by its
    // personnel number in its own table.
    const std::optional<LockMember> member = lockUserOf(*selectedSystem->connection, *row);
    if (!member) {
        tellGone(*row);
        return;
    }
    // Systems whose rows are greyed are busy right now and left out.
    QList<theLwConnection *> systems;
    for (theLwConnection *record : std::as_const(fleet.systems())) {
        if (!rows.isGreyed(record) || !record->connection->status()->ready())
            systems.append(record);
    }
    auto *operation =
        new ReleaseOperation(systems, member->persNumber,
                             OperationTexts::personHeader(member->lastName, member->firstName),
                             &MessageBoxQuestions::instance());
    OperationPresenter::Style style;
    style.workingBox = true;
    new OperationPresenter(operation, runner, rows, style);
    runner.start(operation);
}
