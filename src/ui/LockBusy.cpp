#include "LockBusy.h"

#include "api/LwConstants.h"
#include "api/LwLockStatus.h"
#include "locks/LockwardenConnection.h"
#include "lwMessageBox.h"
#include "util/Wait.h"

QString LockBusy::busyText() {
    return QStringLiteral("Das Schloss ist gerade beschäftigt. Bitte später erneut versuchen.");
}

QString LockBusy::goneText() {
    return QStringLiteral("Der Schlossbenutzer ist auf dem Schloss nicht mehr vorhanden.");
}

void LockBusy::report(const LockwardenConnection *connection) {
    if (Wait::quitting() || !connection)
        return;
    const LwStatusValues values = connection->status()->values();
    const QString header = values.serverName.isEmpty() ? values.login.host : values.serverName;
    lwMessageBox box(header, busyText(), lwMessageBox::IconAlert, lwMessageBox::ButtonsCancel);
    box.exec();
}

bool LockBusy::reportIfBusy(int code, const LockwardenConnection *connection) {
    if (code != LW_RC_BUSY)
        return false;
    report(connection);
    return true;
}

void LockBusy::reportGone(const QString &header) {
    if (Wait::quitting())
        return;
    lwMessageBox box(header, goneText(), lwMessageBox::IconError, lwMessageBox::ButtonsCancel);
    box.exec();
}
