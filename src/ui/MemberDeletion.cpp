#include "MemberDeletion.h"

#include "LockBusy.h"
#include "api/LwTcpApi.h"
#include "audit/AuditAction.h"
#include "audit/AuditRecorder.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "lwMessageBox.h"
#include "ui/lwTreeWidgetItem.h"
#include "util/Wait.h"

#include <QCoreApplication>

void MemberDeletion::deactivateLockUser(LockFleet &fleet, lwTreeWidgetItem *row) {
    // Copies: the rows may be rebuilt by a poll while the question is open or the lock works.
    const QString header = row->lastName + QStringLiteral(", ") + row->firstName;
    LockwardenConnection *connection = row->connection;
    const int memberDbId = row->id;
    const qint64 persNumber = row->persNumber;
    const int lockUser = row->lockUser;
    lwMessageBox box(header,
                     QCoreApplication::translate(
                         "MemberDeletion", "Soll der Schlossbenutzer wirklich gelöscht werden?"),
                     lwMessageBox::IconQuestion, lwMessageBox::ButtonsOkCancel);
    box.exec();
    if (box.result() != 1 || !connection || Wait::quitting())
        return;
    // Found again by its lock system and database id: a poll may have rebuilt the rows.
    theLwConnection *record = fleet.find(connection);
    if (!record)
        return; // the lock system was removed while the question was open
    if (connection->memberById(memberDbId).id != memberDbId) {
        LockBusy::reportGone(header);
        return;
    }
    lwTreeWidgetItem *lockRow = record->item;
    const QString rowText = lockRow->text(0);
    lockRow->setDisabled(true);
    lockRow->setText(0, rowText + QCoreApplication::translate("MemberDeletion", " - Arbeite..."));
    int controllerRc = 0;
    const int code = connection->api()->deactivateMember(memberDbId, &controllerRc);
    // The lock user is inactive in the database, but the controller may still know it.
    const bool controllerFailed = code == 0 && controllerRc != 0;
    AuditEntry entry = AuditRecorder::onSystem(AuditAction::lockUserDelete, connection)
                           .withPerson(persNumber, lockUser);
    if (controllerFailed)
        entry.withOutcome(QString::fromLatin1(AuditAction::controllerFailed))
            .withDetail(QStringLiteral("controller=%1").arg(controllerRc));
    AuditRecorder::record(entry.withCode(code));
    if (code == LW_RC_BUSY) {
        // Nothing was sent: the row is as it was.
        lockRow->setText(0, rowText);
        lockRow->setDisabled(connection->status()->updating.load());
        LockBusy::report(connection);
        return;
    }
    connection->invalidateMembers();
    connection->status()->changed = true;
    // The row stays greyed until the next poll of the lock system has rebuilt it.
    lockRow->setText(0, connection->status()->serverName());
    if (controllerFailed && !Wait::quitting()) {
        lwMessageBox failed(header,
                            QCoreApplication::translate(
                                "MemberDeletion",
                                "Der Schlossbenutzer wurde deaktiviert, aber die Steuerung hat "
                                "das Löschen nicht bestätigt. Die Steuerung kennt ihn "
                                "möglicherweise noch."),
                            lwMessageBox::IconAlert, lwMessageBox::ButtonsOk);
        failed.exec();
    }
}
