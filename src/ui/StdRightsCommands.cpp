#include "StdRightsCommands.h"

#include "LockBusy.h"
#include "api/LwTcpApi.h"
#include "audit/AuditAction.h"
#include "audit/AuditRecorder.h"
#include "lockRightsForm.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "ui/lwTreeWidgetItem.h"
#include "util/Utils.h"
#include "util/Wait.h"

#include <QDeadlineTimer>
#include <QWidget>

#include <QCoreApplication>
#include <algorithm>

namespace {

QString workingSuffix() {
    return QCoreApplication::translate("StdRightsCommands", " - Arbeite...");
}

void markWorking(lwTreeWidgetItem *row) {
    row->setDisabled(true);
    row->setText(0, row->text(0) + workingSuffix());
}

// Reads the members anew and lets the next poll rebuild the rows.
void rereadMembers(LockwardenConnection *connection) {
    connection->invalidateMembers();
    connection->members();
    connection->status()->changed = true;
}

} // namespace

void StdRightsCommands::editTemplate(QWidget *parent) {
    Q_UNUSED(parent);
    lockRightsForm form;
    form.exec();
}

void StdRightsCommands::unifySelected(theLwConnection *selected) {
    if (!selected)
        return;
    theLwConnection *record = selected;
    LockwardenConnection *connection = record->connection;
    const QString rowText = record->item->text(0);
    markWorking(record->item);
    // A failed command is not reported: the members are read again in any case.
    const int code = connection->api()->execDvSerial(false, takeOverChanges, 0);
    AuditRecorder::record(AuditRecorder::onSystem(AuditAction::unify, connection).withCode(code));
    if (code == LW_RC_BUSY) {
        record->item->setText(0, rowText);
        record->item->setDisabled(connection->status()->updating.load());
        LockBusy::report(connection);
        return;
    }
    if (!Wait::quitting())
        rereadMembers(connection);
}

void StdRightsCommands::unifyAll(LockFleet &fleet, QWidget *trigger) {
    trigger->setEnabled(false);

    QList<theLwConnection *> pending;
    const QList<theLwConnection *> records = fleet.systems();
    for (theLwConnection *record : records) {
        if (record->item->isDisabled() || !record->connection->status()->ready())
            continue;
        // Another operation on the system (a command still running) leaves it out.
        if (record->connection->api()->isBusy())
            continue;
        const QString rowText = record->item->text(0);
        markWorking(record->item);
        const int sent = record->connection->api()->execDvSerial(true, takeOverChanges, 0);
        if (sent == LW_RC_BUSY || sent == LW_RC_ABANDONED) {
            // Nothing was sent: the row is as it was, and the system's result is that code,
            // not whatever its last command left behind.
            AuditRecorder::record(
                AuditRecorder::onSystem(AuditAction::unifyAll, record->connection).withCode(sent));
            record->item->setText(0, rowText);
            record->item->setDisabled(record->connection->status()->updating.load());
            continue;
        }
        pending.append(record);
    }

    // Wait for the answers with the event loop turning; every answer wakes the wait at once.
    Wait answers;
    for (theLwConnection *record : std::as_const(pending))
        answers.notifyOn(record->connection->api(), &LwTcpApi::requestFinished);
    const QDeadlineTimer deadline(Utils::scaledMs(qint64(unifyAllLimitSeconds) * 1000));
    const auto answered = [&pending] {
        return std::any_of(pending.cbegin(), pending.cend(), [](const theLwConnection *record) {
            return record->connection->api()->isIdle();
        });
    };
    while (!pending.isEmpty()) {
        const Wait::Result waited = answers.until(deadline, answered);
        if (waited == Wait::Quitting)
            return;
        if (waited != Wait::Done) {
            // Dropped without a message; the text keeps its suffix until the next poll.
            for (theLwConnection *record : std::as_const(pending)) {
                AuditRecorder::record(
                    AuditRecorder::onSystem(AuditAction::unifyAll, record->connection)
                        .withCode(LW_RC_NO_ANSWER));
                record->item->setDisabled(false);
            }
            break;
        }
        // Each answered system reads its members again; the read turns the event loop, so
        // the list is looked at anew after each one.
        const auto idle = std::find_if(pending.begin(), pending.end(), [](theLwConnection *r) {
            return r->connection->api()->isIdle();
        });
        LockwardenConnection *connection = (*idle)->connection;
        pending.erase(idle);
        AuditRecorder::record(AuditRecorder::onSystem(AuditAction::unifyAll, connection)
                                  .withCode(connection->api()->lastRc()));
        // The row stays greyed until the next poll rebuilds it.
        rereadMembers(connection);
        if (Wait::quitting())
            return;
    }
    trigger->setEnabled(true);
}

void StdRightsCommands::reloadSelected(theLwConnection *selected) {
    if (!selected)
        return;
    LockwardenConnection *connection = selected->connection;
    // The system logs in again as it last did: with the password its box holds (a password
    // change follows it once the box confirms it) and with other credentials given to it alone
    // ("Anmelden als...").
    const LwLoginData login = connection->status()->login();
    // A new connection chain would replace the request of a command still running.
    if (connection->api()->isBusy()) {
        LockBusy::report(connection);
        return;
    }
    selected->item->setDisabled(true);
    connection->invalidateMembers();
    connection->api()->startConnect(login);
}
