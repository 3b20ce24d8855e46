/*
 * Runs the login commands: new login data through a dialog, a reconnect of one lock system with
 * other credentials, and the administrator's password change. Reconnect and password change become
 * operations on the runner, each with a presenter made before it starts. The password change
 * counts reachable systems, asks about offline ones, checks the dialog's input, and sets the
 * fleet's password before sending, restoring the old one when no system was sent anything.
 */
#include "LoginCommands.h"

#include "LockRows.h"
#include "MessageBoxQuestions.h"
#include "OperationPresenter.h"
#include "chPasswdForm.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "loginForm.h"
#include "lwMessageBox.h"
#include "ops/LoginChange.h"
#include "ops/OperationRunner.h"
#include "ops/PasswordChangeOperation.h"
#include "ops/ReconnectOperation.h"
#include "settings/SecretString.h"
#include "util/Wait.h"

#include <QCoreApplication>

#include <memory>

namespace {

void passwordMessage(const QString &message) {
    lwMessageBox box(QCoreApplication::translate("LoginCommands", "Passwort"), message,
                     lwMessageBox::IconError, lwMessageBox::ButtonsCancel);
    box.exec();
}

} // namespace

void LoginCommands::newLoginData(LockFleet &fleet) {
    loginForm form;
    form.exec();
    if (!form.isAccepted())
        return;
    const loginForm::LoginData data = form.loginData();
    LoginChange::apply(fleet, data.userNumber, data.password);
}

void LoginCommands::loginAs(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                            theLwConnection *selected) {
    // Without a selected system no dialog is shown.
    if (!selected)
        return;
    loginForm form;
    form.setIdEditable(false);
    form.exec();
    if (!form.isAccepted())
        return;
    const loginForm::LoginData data = form.loginData();
    // The lock system may have left the list while the dialog was open.
    if (!fleet.contains(selected) || Wait::quitting())
        return;
    OperationPresenter::Style style;
    // Rows are not greyed while the reconnect runs.
    style.greyRows = false;
    auto *operation = new ReconnectOperation(selected, data.userNumber, data.password);
    // The presenter is parented to the runner and deletes itself when the operation finishes; it
    // connects to the operation's signals before start.
    new OperationPresenter(operation, runner, rows, style);
    runner.start(operation);
}

QString LoginCommands::offlineQuestion(int offline) {
    const QString head =
        offline == 1
            ? QCoreApplication::translate("LoginCommands", "1 Schloss ist nicht erreichbar. ")
            : QCoreApplication::translate("LoginCommands",
                                          "Es sind %1 Schlösser nicht erreichbar. ")
                  .arg(offline);
    return head +
           QCoreApplication::translate(
               "LoginCommands", "Sollen dennoch bei den übrigen das Passwort neu gesetzt werden?");
}

QString LoginCommands::passwordError(const QString &current, const QString &oldPassword,
                                     const QString &newPassword, const QString &repeated) {
    // Checks run in this order and the first failure wins: a correct old password with new "abc"
    // reports the short password even if the repetition differs too.
    if (oldPassword != current)
        return QCoreApplication::translate("LoginCommands", "Falsches Passwort eingegeben");
    if (newPassword.length() < minPasswordLength)
        return QCoreApplication::translate("LoginCommands",
                                           "Das neue Passwort ist zu kurz (min. 6 Zeichen)");
    if (repeated != newPassword)
        return QCoreApplication::translate(
            "LoginCommands", "Die wiederholte Eingabe des neuen Passwortes unterscheidet sich.");
    return QString();
}

void LoginCommands::changePassword(LockFleet &fleet, OperationRunner &runner, LockRows &rows) {
    chPasswdForm form(fleet.login().userNumber);
    int online = 0;
    int offline = 0;
    for (const theLwConnection *record : std::as_const(fleet.systems()))
        ++(record->connection->status()->ready() ? online : offline);
    // With none online nothing is asked and the password dialog never opens.
    if (online == 0) {
        passwordMessage(
            QCoreApplication::translate("LoginCommands", "Es sind keine Schlössel online"));
        return;
    }
    if (offline > 0) {
        lwMessageBox box(QCoreApplication::translate("LoginCommands", "Passwort"),
                         offlineQuestion(offline), lwMessageBox::IconAlert,
                         lwMessageBox::ButtonsOkCancel);
        box.exec();
        // Any result other than 1 ends the command before the password dialog.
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
    // Kept until the operation ends: when nothing was sent at all (the second person of dual
    // control did not confirm), the fleet's login stays the one the boxes still have.
    auto previous = std::make_shared<SecretString>();
    *previous = QString(fleet.login().password);
    // The fleet holds the new password from here on; the finished handler below puts the old one
    // back when nothing was sent.
    fleet.login().password = input.newPassword;
    // Sent to the systems online now; one that goes offline meanwhile is skipped.
    QList<theLwConnection *> reachable;
    // Readiness is checked again after the dialogs, so this list can be shorter than the count
    // above.
    for (theLwConnection *record : std::as_const(fleet.systems())) {
        if (record->connection->status()->ready())
            reachable.append(record);
    }
    OperationPresenter::Style style;
    style.greyRows = false;
    // It asks nothing itself; under dual control it asks for the second person.
    auto *operation = new PasswordChangeOperation(
        reachable, fleet.login().userNumber, input.newPassword, &MessageBoxQuestions::instance());
    auto sent = std::make_shared<bool>(false);
    QObject::connect(operation, &LockOperation::systemFinished, &runner,
                     [sent](const OperationResult &result) {
                         // Every other outcome, Failed included, counts as sent, and a single such
                         // result keeps the new password.
                         if (result.outcome != OperationResult::Declined &&
                             result.outcome != OperationResult::Cancelled)
                             *sent = true;
                     });
    // `fleet` is captured by reference, so it must outlive the operation; with the runner as
    // context both handlers go away if the runner does.
    QObject::connect(operation, &LockOperation::finished, &runner, [&fleet, previous, sent] {
        if (!*sent)
            fleet.login().password = QString(*previous);
    });
    new OperationPresenter(operation, runner, rows, style);
    runner.start(operation);
}
