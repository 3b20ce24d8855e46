#include "StdRightsCommands.h"

#include "LockRows.h"
#include "OperationPresenter.h"
#include "api/LwLockStatus.h"
#include "lockRightsForm.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "ops/OperationRunner.h"
#include "ops/ReconnectOperation.h"
#include "ops/UnifyOperation.h"
#include "ui/lwTreeWidgetItem.h"

#include <QPointer>
#include <QWidget>

void StdRightsCommands::editTemplate(QWidget *parent, const QList<theLwConnection *> &systems) {
    Q_UNUSED(parent);
    lockRightsForm form;
    form.setApprovalSystems(systems);
    form.exec();
}

void StdRightsCommands::unifySelected(OperationRunner &runner, LockRows &rows,
                                      theLwConnection *selected) {
    if (!selected)
        return;
    auto *operation = new UnifyOperation(selected);
    OperationPresenter::Style style;
    style.markText = true;
    new OperationPresenter(operation, runner, rows, style);
    runner.start(operation);
}

void StdRightsCommands::unifyAll(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                                 QWidget *trigger) {
    // Systems whose rows are greyed are busy right now and left out.
    QList<theLwConnection *> systems;
    for (theLwConnection *record : std::as_const(fleet.systems())) {
        if (!rows.isGreyed(record) && record->connection->status()->ready())
            systems.append(record);
    }
    if (systems.isEmpty())
        return;
    trigger->setEnabled(false);
    auto *operation = new UnifyOperation(systems);
    OperationPresenter::Style style;
    style.markText = true;
    auto *presenter = new OperationPresenter(operation, runner, rows, style);
    presenter->onFinished = [button = QPointer<QWidget>(trigger)] {
        if (button)
            button->setEnabled(true);
    };
    runner.start(operation);
}

void StdRightsCommands::reloadSelected(OperationRunner &runner, LockRows &rows,
                                       theLwConnection *selected) {
    if (!selected)
        return;
    // The system logs in again as it last did: with the password its box holds (a password
    // change follows it once the box confirms it) and with other credentials given to it alone
    // ("Anmelden als...").
    auto *operation = new ReconnectOperation(selected);
    new OperationPresenter(operation, runner, rows, OperationPresenter::Style{});
    runner.start(operation);
}
