/*
 * Gets a second person's approval for a dual-control action the window runs itself. It returns 0
 * at once when the action is off dual control; otherwise it asks for the approver's login and
 * checks it against the given systems while a working notice shows. Every outcome is audited, and
 * a refusal is shown in a box. online() keeps only the records whose status is ready, to pass as
 * those systems.
 */
#include "WindowApproval.h"

#include "ApproverDialog.h"
#include "api/LwLockStatus.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "lwMessageBox.h"
#include "ops/ApprovalCheck.h"
#include "settings/SecretString.h"

std::optional<qint64> WindowApproval::obtain(QWidget *parent,
                                             Configurations::DualControlAction action,
                                             const QList<theLwConnection *> &systems,
                                             const char *auditAction, bool always) {
    // With `always` true the approver is asked even when the settings leave the action off dual
    // control.
    if (!always && !Configurations::instance().dualControl(action))
        return qint64(0);
    std::optional<ApproverLogin> login = ApproverDialog::ask(
        parent, tr("Diese Aktion verlangt eine zweite Person (Vier-Augen-Prinzip)."));
    // A cancelled login dialog is audited with user number 0 and no check result.
    if (!login) {
        ApprovalCheck::record(auditAction, int(systems.size()), 0, nullptr);
        return std::nullopt;
    }
    lwMessageBox working(tr("Zweite Person"), tr("Die Freigabe wird geprüft..."),
                         lwMessageBox::IconWorking, lwMessageBox::ButtonsNone);
    working.show();
    const ApprovalCheck::Result check =
        ApprovalCheck::check(systems, login->userNumber, login->password);
    // The password is wiped as soon as the check has used it, before the audit entry is written.
    SecretString::wipe(login->password);
    working.hide();
    ApprovalCheck::record(auditAction, int(systems.size()), login->userNumber, &check);
    if (check.approved)
        return login->userNumber;
    // A cancelled check shows no box; with no online system the box says the approver could not be
    // checked instead of showing the check's message.
    if (!check.cancelled) {
        lwMessageBox box(tr("Zweite Person"),
                         systems.isEmpty() ? tr("Kein Schloss ist online: die zweite Person kann "
                                                "nicht geprüft werden.")
                                           : check.message(),
                         lwMessageBox::IconError, lwMessageBox::ButtonsCancel);
        box.exec();
    }
    return std::nullopt;
}

QList<theLwConnection *> WindowApproval::online(const QList<theLwConnection *> &records) {
    QList<theLwConnection *> systems;
    for (theLwConnection *record : records) {
        if (record->connection->status()->ready())
            systems.append(record);
    }
    return systems;
}
