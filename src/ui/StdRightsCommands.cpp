#include "StdRightsCommands.h"
#include "ui_lwStudioMainForm.h"

#include "api/LwTcpApi.h"
#include "lockRightsForm.h"
#include "locks/LockwardenConnection.h"
#include "locks/lwTreeWidgetItem.h"
#include "locks/theLwConnection.h"
#include "lwStudioMainForm.h"
#include "util/Utils.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

QString workingSuffix() {
    return QStringLiteral(" - Arbeite...");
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

void StdRightsCommands::editTemplate(lwStudioMainForm &window) {
    Q_UNUSED(window);
    lockRightsForm form;
    form.exec();
}

void StdRightsCommands::unifySelected(lwStudioMainForm &window) {
    if (!window.selectedConnection)
        return;
    theLwConnection *record = window.selectedConnection;
    markWorking(record->item);
    // A failed command is not reported: the members are read again in any case.
    record->connection->api()->execDvSerial(false, takeOverChanges, 0);
    rereadMembers(record->connection);
}

void StdRightsCommands::unifyAll(lwStudioMainForm &window) {
    QToolButton *button = window.ui->toolButtonUnify;
    button->setEnabled(false);

    QList<theLwConnection *> pending;
    const QList<theLwConnection *> records = window.connections;
    for (theLwConnection *record : records) {
        if (record->item->isDisabled() || !record->connection->status()->ready())
            continue;
        markWorking(record->item);
        record->connection->api()->execDvSerial(true, takeOverChanges, 0);
        pending.append(record);
    }

    // Wait for the answers with the event loop turning; every answer wakes the wait at once.
    QEventLoop wake;
    QTimer tick;
    tick.setSingleShot(true);
    QObject::connect(&tick, &QTimer::timeout, &wake, &QEventLoop::quit);
    QList<QMetaObject::Connection> wakers;
    for (theLwConnection *record : std::as_const(pending))
        wakers << QObject::connect(record->connection->api(), &LwTcpApi::requestFinished, &wake,
                                   &QEventLoop::quit);
    const QDeadlineTimer deadline(Utils::scaledMs(qint64(unifyAllLimitSeconds) * 1000));
    while (!pending.isEmpty()) {
        if (deadline.hasExpired()) {
            // Dropped without a message; the text keeps its suffix until the next poll.
            for (theLwConnection *record : std::as_const(pending))
                record->item->setDisabled(false);
            pending.clear();
            break;
        }
        for (qsizetype i = 0; i < pending.size();) {
            LockwardenConnection *connection = pending[i]->connection;
            if (!connection->api()->isIdle()) {
                ++i;
                continue;
            }
            pending.removeAt(i);
            // The row stays greyed until the next poll rebuilds it.
            rereadMembers(connection);
            i = 0; // the read turned the event loop: look at every system again
        }
        if (pending.isEmpty())
            break;
        tick.start(int(std::clamp<qint64>(deadline.remainingTime(), 0, 100)));
        wake.exec();
    }
    for (const QMetaObject::Connection &c : std::as_const(wakers))
        QObject::disconnect(c);
    button->setEnabled(true);
}

void StdRightsCommands::reloadSelected(lwStudioMainForm &window) {
    if (!window.selectedConnection)
        return;
    LockwardenConnection *connection = window.selectedConnection->connection;
    LwLoginData login = connection->status()->login();
    // The console's login gets its current password; other credentials ("Anmelden als...")
    // are kept as they are.
    if (login.userNumber == window.loginUserNumber)
        login.password = window.loginPassword;
    window.selectedConnection->item->setDisabled(true);
    connection->invalidateMembers();
    connection->api()->startConnect(login);
}
