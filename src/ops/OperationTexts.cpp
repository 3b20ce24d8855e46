/*
 * Builds the busy and gone messages and a person's header that several operations share. The busy
 * and gone texts are translated under the context "LockBusy". busy() heads its message with the
 * system's server name, and gone() uses the header the caller passes.
 */
#include "OperationTexts.h"

#include "api/LwLockStatus.h"
#include "locks/LockwardenConnection.h"

#include <QCoreApplication>

QString OperationTexts::busyText() {
    return QCoreApplication::translate(
        "LockBusy", "Das Schloss ist gerade beschäftigt. Bitte später erneut versuchen.");
}

QString OperationTexts::goneText() {
    return QCoreApplication::translate(
        "LockBusy", "Der Schlossbenutzer ist auf dem Schloss nicht mehr vorhanden.");
}

OperationMessage OperationTexts::busy(const LockwardenConnection *connection) {
    const LwStatusValues values = connection->status()->values();
    // A system without a server name is headed by its login host instead.
    const QString header = values.serverName.isEmpty() ? values.login.host : values.serverName;
    return {header, busyText(), OperationMessage::Alert, OperationMessage::Cancel};
}

OperationMessage OperationTexts::gone(const QString &header) {
    return {header, goneText(), OperationMessage::Error, OperationMessage::Cancel};
}

QString OperationTexts::personHeader(const QString &lastName, const QString &firstName) {
    return lastName + QStringLiteral(", ") + firstName;
}
