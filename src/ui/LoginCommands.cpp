#include "LoginCommands.h"

#include "LockBusy.h"
#include "api/LwTcpApi.h"
#include "audit/AuditAction.h"
#include "audit/AuditLog.h"
#include "audit/AuditRecorder.h"
#include "chPasswdForm.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "loginForm.h"
#include "lwMessageBox.h"
#include "util/Wait.h"

namespace {

void passwordMessage(const QString &message) {
    lwMessageBox box(QStringLiteral("Passwort"), message, lwMessageBox::IconError,
                     lwMessageBox::ButtonsCancel);
    box.exec();
}

} // namespace

void LoginCommands::newLoginData(LockFleet &fleet) {
    loginForm form;
    form.exec();
    if (!form.isAccepted())
        return;
    const loginForm::LoginData data = form.loginData();
    AuditRecorder::record(AuditEntry::of(AuditAction::loginChange)
                              .withOutcome(AuditAction::ok)
                              .withDetail(QStringLiteral("user=%1").arg(data.userNumber)));
    AuditLog::instance().setConsoleUser(data.userNumber);
    fleet.login().userNumber = data.userNumber;
    fleet.login().password = data.password;
}

void LoginCommands::loginAs(LockFleet &fleet, const theLwConnection *selected) {
    if (!selected)
        return;
    // The record stays allocated while the console runs, also when it is removed meanwhile.
    LockwardenConnection *connection = selected->connection;
    loginForm form;
    form.setIdEditable(false);
    form.exec();
    if (!form.isAccepted())
        return;
    const loginForm::LoginData data = form.loginData();
    // Found again after the question: the lock system may have been removed meanwhile, and a
    // new connection chain would replace the request of a command still running on it.
    if (!fleet.find(connection) || Wait::quitting())
        return;
    if (connection->api()->isBusy()) {
        LockBusy::report(connection);
        return;
    }
    LwLoginData login = connection->status()->login();
    login.userNumber = data.userNumber;
    login.password = data.password;
    AuditRecorder::record(AuditRecorder::onSystem(AuditAction::loginAs, connection)
                              .withOutcome(AuditAction::started)
                              .withDetail(QStringLiteral("user=%1").arg(data.userNumber)));
    connection->api()->startConnect(login);
}

QString LoginCommands::offlineQuestion(int offline) {
    const QString head =
        offline == 1 ? QStringLiteral("1 Schloss ist nicht erreichbar. ")
                     : QStringLiteral("Es sind %1 Schlösser nicht erreichbar. ").arg(offline);
    return head + QStringLiteral("Sollen dennoch bei den übrigen das Passwort neu gesetzt werden?");
}

QString LoginCommands::passwordError(const QString &current, const QString &oldPassword,
                                     const QString &newPassword, const QString &repeated) {
    if (oldPassword != current)
        return QStringLiteral("Falsches Passwort eingegeben");
    if (newPassword.length() < minPasswordLength)
        return QStringLiteral("Das neue Passwort ist zu kurz (min. 6 Zeichen)");
    if (repeated != newPassword)
        return QStringLiteral("Die wiederholte Eingabe des neuen Passwortes unterscheidet sich.");
    return QString();
}

void LoginCommands::changePassword(LockFleet &fleet) {
    chPasswdForm form(fleet.login().userNumber);
    int online = 0;
    int offline = 0;
    for (const theLwConnection *record : std::as_const(fleet.systems()))
        ++(record->connection->status()->ready() ? online : offline);
    if (online == 0) {
        passwordMessage(QStringLiteral("Es sind keine Schlössel online"));
        return;
    }
    if (offline > 0) {
        lwMessageBox box(QStringLiteral("Passwort"), offlineQuestion(offline),
                         lwMessageBox::IconAlert, lwMessageBox::ButtonsOkCancel);
        box.exec();
        if (box.result() != 1)
            return;
    }
    if (form.exec() != 1)
        return;
    const chPasswdForm::Passwords input = form.passwords();
    const QString error =
        passwordError(fleet.login().password, input.oldPassword, input.newPassword, input.repeated);
    if (!error.isEmpty()) {
        passwordMessage(error);
        return;
    }
    fleet.login().password = input.newPassword;
    const qint64 userNumber = fleet.login().userNumber;
    // Each request is sent without waiting for its answer; a system that went offline since
    // the count is skipped. The list is copied: the list may change while a session is checked.
    const QList<theLwConnection *> records = fleet.systems();
    for (const theLwConnection *record : records) {
        if (Wait::quitting())
            return;
        if (!fleet.contains(record) || !record->connection->status()->ready())
            continue;
        quint64 request = 0;
        const int code =
            record->connection->changePassword(userNumber, input.newPassword, &request);
        AuditRecorder::recordPasswordChange(record->connection, code, request);
        LockBusy::reportIfBusy(code, record->connection);
    }
}
