#include "RemoteRelease.h"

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

namespace {

QString waitText() {
    return QStringLiteral("Bitte warten...");
}

// The selected lock user row with its lock system, or null when the selection is none.
const lwTreeWidgetItem *selectedLockUser(const lwTreeWidgetItem *row) {
    if (!row || row->kind != lwTreeWidgetItem::KindLockUser || !row->lockItem ||
        !row->lockItem->connection)
        return nullptr;
    return row;
}

void showMessage(const QString &header, const QString &message, int icon, int buttons) {
    lwMessageBox box(header, message, icon, buttons);
    box.exec();
}

void reportFailure(const QString &header, int code) {
    showMessage(header, RemoteRelease::failureText(code), lwMessageBox::IconError,
                lwMessageBox::ButtonsCancel);
}

// Sends the release with the lock system's row greyed, so the user and the poller see it busy.
int releaseGreyed(lwTreeWidgetItem *lockRow, LockwardenConnection *connection,
                  const LockMember &member) {
    lockRow->setDisabled(true);
    const int code = connection->api()->shortAdmission(member);
    // A polling worker started meanwhile enables the row itself when it has finished.
    lockRow->setDisabled(connection->status()->updating.load());
    return code;
}

// Shows the outcome of one release that was sent: busy, success or failure.
void reportOutcome(const QString &header, LockwardenConnection *connection, int code,
                   bool reportSuccess) {
    if (Wait::quitting() || LockBusy::reportIfBusy(code, connection))
        return;
    if (code != RemoteRelease::Released)
        reportFailure(header, code);
    else if (reportSuccess)
        showMessage(header, QStringLiteral("Der Mitarbeiter wurde erfolgreich freigeschaltet"),
                    lwMessageBox::IconTime, lwMessageBox::ButtonsOk);
}

} // namespace

QString RemoteRelease::failureText(int code) {
    if (code == LockInUse)
        return QStringLiteral("Bei dem Freischaltversuch ist ein Fehler aufgetreten! Das Schloss "
                              "wird gerade verwendet.");
    return QStringLiteral("Bei dem Freischaltversuch ist ein Fehler aufgetreten! (%1)").arg(code);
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

void RemoteRelease::releaseSelected(LockFleet &fleet, const lwTreeWidgetItem *selected) {
    const lwTreeWidgetItem *row = selectedLockUser(selected);
    if (!row)
        return;
    // Copies: a poll may rebuild the rows while the question is open or the request runs.
    const LockMember member = memberOf(*row);
    LockwardenConnection *connection = row->lockItem->connection;
    const QString header = member.lastName + QStringLiteral(", ") + member.firstName;

    lwMessageBox question(header,
                          QStringLiteral("Soll der Schlossbenutzer fuer das Schloss '") +
                              connection->status()->serverName() +
                              QStringLiteral("' einmalig freigeschaltet werden?"),
                          lwMessageBox::IconQuestion, lwMessageBox::ButtonsYesNo);
    question.exec();
    if (question.result() != 1)
        return;
    // The tree may have been rebuilt while the question was open: the lock system must still
    // be in the list and the lock user still on it.
    const theLwConnection *record = fleet.find(connection);
    if (!record || Wait::quitting())
        return;
    if (connection->memberById(member.id).id != member.id) {
        LockBusy::reportGone(header);
        return;
    }

    lwMessageBox working(header, waitText(), lwMessageBox::IconWorking, lwMessageBox::ButtonsNone);
    working.show();
    const int code = releaseGreyed(record->item, connection, member);
    AuditRecorder::record(AuditRecorder::onSystem(AuditAction::remoteRelease, connection)
                              .withPerson(member.persNumber, member.lockUser)
                              .withCode(code));
    working.setVisible(false);
    reportOutcome(header, connection, code, true);
}

void RemoteRelease::releaseEverywhere(LockFleet &fleet, const lwTreeWidgetItem *selected) {
    const lwTreeWidgetItem *row = selectedLockUser(selected);
    if (!row)
        return;
    const QString header = row->lastName + QStringLiteral(", ") + row->firstName;
    const qint64 persNumber = row->persNumber;

    int offline = 0;
    for (const theLwConnection *record : std::as_const(fleet.systems()))
        offline += record->connection->status()->ready() ? 0 : 1;
    const QString ask =
        offline != 0
            ? QStringLiteral("Achtung: Nicht alle Schlösser sind Online. Miterbeiter bei den "
                             "übrigen trotzdem freischalten?")
            : QStringLiteral("Soll der Schlossbenutzer fuer alle gelisteten Schlösser einmalig "
                             "freigeschaltet werden?");
    lwMessageBox question(header, ask, lwMessageBox::IconQuestion, lwMessageBox::ButtonsYesNo);
    question.exec();
    if (question.result() != 1)
        return;

    // A copy: the list may change while a request runs. Removed records stay allocated.
    const QList<theLwConnection *> records = fleet.systems();
    for (const theLwConnection *record : records) {
        if (Wait::quitting())
            return;
        if (!fleet.contains(record))
            continue; // removed while an earlier system's release ran
        lwTreeWidgetItem *lockRow = record->item;
        LockwardenConnection *connection = record->connection;
        if (lockRow->isDisabled() || !connection->status()->ready())
            continue;
        const QString serverName = connection->status()->serverName();
        lwMessageBox working(serverName, waitText(), lwMessageBox::IconWorking,
                             lwMessageBox::ButtonsNone);
        working.show();
        // The person as this lock system knows it: its own database id and lock user number.
        const LockMember member = connection->api()->memberByPersNumber(persNumber);
        if (member.id == 0) {
            AuditRecorder::record(AuditRecorder::onSystem(AuditAction::remoteReleaseAll, connection)
                                      .withPerson(persNumber, 0)
                                      .withOutcome(AuditAction::unknownPerson));
            working.setVisible(false);
            showMessage(serverName,
                        QStringLiteral("Auf dem Schloss existiert der Mitarbeiter nicht."),
                        lwMessageBox::IconError, lwMessageBox::ButtonsCancel);
            continue;
        }
        if (!connection->memberInLockList(member.id, LW_RIGHT_REMOTE_RELEASE, 0)) {
            AuditRecorder::record(AuditRecorder::onSystem(AuditAction::remoteReleaseAll, connection)
                                      .withPerson(persNumber, member.lockUser)
                                      .withOutcome(AuditAction::noRight));
            working.setVisible(false);
            showMessage(
                serverName,
                QStringLiteral("Auf dem Schloss hat der Mitarbeiter kein Fernreigabe Recht."),
                lwMessageBox::IconError, lwMessageBox::ButtonsCancel);
            continue;
        }
        const int code = releaseGreyed(lockRow, connection, member);
        AuditRecorder::record(AuditRecorder::onSystem(AuditAction::remoteReleaseAll, connection)
                                  .withPerson(persNumber, member.lockUser)
                                  .withCode(code));
        working.setVisible(false);
        reportOutcome(header, connection, code, false);
    }
}
