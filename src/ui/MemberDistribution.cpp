/*
 * Turns a drop or a staff member's context menu into a distribution operation on the runner. Each
 * path copies the staff member out of its row first, with the lock user number cleared; distribute
 * then builds the operation with the standard rights read at that moment and a presenter for the
 * rows. Single targets go through copyToLock without a question; the all-systems entry asks first
 * and holds the fleet's distributing flag until the operation finishes, which disables that entry
 * in menus built meanwhile.
 */
#include "MemberDistribution.h"

#include "LockRows.h"
#include "MessageBoxQuestions.h"
#include "OperationPresenter.h"
#include "api/LwLockStatus.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "ops/DistributionOperation.h"
#include "ops/OperationRunner.h"
#include "settings/Configurations.h"
#include "ui/lwTreeWidgetItem.h"
#include "util/Wait.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>

LockMember MemberDistribution::staffMember(const lwTreeWidgetItem &row) {
    // The staff directory's record; the lock user number is the lock's to give.
    LockMember copy = row.member();
    copy.lockUser = 0;
    return copy;
}

void MemberDistribution::drop(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                              lwTreeWidgetItem *source, lwTreeWidgetItem *dest) {
    // Anything but a staff row dropped onto a row that has a connection and a lock row is ignored.
    if (!source || !dest || source->kind != lwTreeWidgetItem::KindStaffMember ||
        !dest->connection || !dest->lockItem) {
        return;
    }
    copyToLock(fleet, runner, rows, staffMember(*source), dest->connection);
}

namespace {

// The distribution of `staff` onto `targets` (with `askFirst`, after the question for all),
// shown in the window; the caller starts it.
DistributionOperation *distribute(OperationRunner &runner, LockRows &rows,
                                  const QList<theLwConnection *> &targets, const LockMember &staff,
                                  bool askFirst) {
    auto *operation =
        new DistributionOperation(targets, staff, Configurations::instance().readStdRights(),
                                  askFirst, &MessageBoxQuestions::instance());
    new OperationPresenter(operation, runner, rows, OperationPresenter::Style{});
    return operation;
}

} // namespace

void MemberDistribution::copyToLock(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                                    const LockMember &staff, LockwardenConnection *connection) {
    theLwConnection *record = fleet.find(connection);
    // find gives null when the system has left the list; nothing starts during a quit.
    if (!record || Wait::quitting())
        return;
    runner.start(distribute(runner, rows, {record}, staff, false));
}

QList<MemberDistribution::MenuEntry>
MemberDistribution::menuEntries(LockFleet &fleet, const LockRows &rows,
                                const lwTreeWidgetItem *staffRow) {
    QList<MenuEntry> entries;
    // The title entry is never enabled and has no target, so choosing it does nothing.
    entries.append(
        {QStringLiteral("%1, %2").arg(staffRow->member().lastName, staffRow->member().firstName),
         false, false, nullptr});
    entries.append(
        {QCoreApplication::translate("MemberDistribution", "an alle Schlösser verteilen"),
         !fleet.distributing(), true, nullptr});
    for (theLwConnection *record : fleet.systems()) {
        LwLockStatus *status = record->connection->status();
        // Systems that are not ready get no entry; greyed ones are listed but disabled.
        if (!status->ready()) {
            continue;
        }
        entries.append({QStringLiteral("--> %1").arg(status->serverName()), !rows.isGreyed(record),
                        false, record});
    }
    return entries;
}

void MemberDistribution::choose(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                                lwTreeWidgetItem *staffRow, const QList<MenuEntry> &entries,
                                int index) {
    // showMenu passes -1 when nothing was picked and entries.size() for the extra action, so both
    // end here. Example: two ready systems give four entries, and the extra action sits at index
    // 4.
    if (index < 0 || index >= entries.size() || !entries.at(index).enabled) {
        return;
    }
    const MenuEntry &chosen = entries.at(index);
    // A copy: the staff rows may be rebuilt (a new staff load) while a question is open or a
    // lock works.
    const LockMember staff = staffMember(*staffRow);
    if (chosen.target) {
        copyToLock(fleet, runner, rows, staff, chosen.target->connection);
        return;
    }
    if (!chosen.all || Wait::quitting()) {
        return;
    }
    // The systems of the menu still in the list, and not busy right now (greyed).
    QList<theLwConnection *> targets;
    // Rechecked now, since a system may have left the list or become busy while the menu was open.
    for (const MenuEntry &entry : entries) {
        if (entry.target && fleet.contains(entry.target) && !rows.isGreyed(entry.target))
            targets.append(entry.target);
    }
    // Set before start and cleared by the finished handler; with the fleet as context the handler
    // goes away if the fleet does.
    fleet.distributing() = true;
    DistributionOperation *operation = distribute(runner, rows, targets, staff, true);
    QObject::connect(operation, &LockOperation::finished, &fleet,
                     [&fleet] { fleet.distributing() = false; });
    runner.start(operation);
}

void MemberDistribution::showMenu(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                                  QWidget *parent, lwTreeWidgetItem *staffRow,
                                  const QPoint &globalPos, QAction *extra) {
    const QList<MenuEntry> entries = menuEntries(fleet, rows, staffRow);
    QList<QAction *> actions;
    for (const MenuEntry &entry : entries) {
        auto *action = entry.target
                           ? new QAction(QIcon(QStringLiteral(":/Groups-Meeting-Dark.png")),
                                         entry.text, parent)
                           : new QAction(entry.text, parent);
        action->setEnabled(entry.enabled);
        actions.append(action);
    }
    if (extra)
        actions.append(extra); // triggers by itself; deleted with the others
    QAction *picked = QMenu::exec(actions, globalPos);
    // Taken before the actions are deleted; indexOf gives -1 for a null or unknown action.
    const int index = int(actions.indexOf(picked));
    qDeleteAll(actions);
    choose(fleet, runner, rows, staffRow, entries, index);
}
