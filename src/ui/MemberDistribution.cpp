#include "MemberDistribution.h"

#include "LockBusy.h"
#include "RemoteRelease.h"
#include "api/LwTcpApi.h"
#include "app/Configurations.h"
#include "audit/AuditAction.h"
#include "audit/AuditRecorder.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "lwMessageBox.h"
#include "ui/lwTreeWidgetItem.h"
#include "util/Wait.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>

LockMember MemberDistribution::staffMember(const lwTreeWidgetItem &row) {
    // The row's fields; the lock user number is the lock's to give.
    LockMember copy = RemoteRelease::memberOf(row);
    copy.lockUser = 0;
    return copy;
}

void MemberDistribution::drop(LockFleet &fleet, lwTreeWidgetItem *source, lwTreeWidgetItem *dest) {
    if (!source || !dest || source->kind != lwTreeWidgetItem::KindStaffMember ||
        !dest->connection || !dest->lockItem) {
        return;
    }
    copyToLock(fleet, staffMember(*source), dest->connection);
}

void MemberDistribution::copyToLock(LockFleet &fleet, const LockMember &staff,
                                    LockwardenConnection *connection) {
    theLwConnection *record = fleet.find(connection);
    if (!record || Wait::quitting())
        return;
    LwTcpApi *api = connection->api();
    // The lock's member table stays as it is while this runs: no poll reads it in between.
    const LwTcpApi::Operation operation(api, 20);
    if (!operation) {
        AuditRecorder::record(AuditRecorder::onSystem(AuditAction::memberDistribute, connection)
                                  .withPerson(staff.persNumber, 0)
                                  .withCode(operation.code()));
        if (operation.code() == LW_RC_BUSY)
            LockBusy::report(connection);
        return;
    }
    lwTreeWidgetItem *lockRow = record->item;

    LockMember copy = staff;
    copy.lockUser = api->nextFreeLockUser();
    const QString persNumber = QString::number(copy.persNumber); // names and number in one pass

    lockRow->setDisabled(true);
    const QString server = connection->status()->serverName();
    bool update = false;
    const LockMember sameId = api->memberById(copy.id);
    if (sameId.id > 0) {
        if (sameId.active) {
            lwMessageBox box(
                server,
                QCoreApplication::translate("MemberDistribution",
                                            "Es existiert bereits %1, %2 (%3) auf dem Schloss. "
                                            "Daten überschreiben?")
                    .arg(copy.lastName, copy.firstName, persNumber),
                lwMessageBox::IconAlert, lwMessageBox::ButtonsOkCancel);
            box.exec();
            // The lock system may have been removed while the question was open.
            if (box.result() != 1 || Wait::quitting() || !fleet.contains(record)) {
                lockRow->setDisabled(false);
                return;
            }
        }
        update = true;
    } else {
        const LockMember samePersNumber = api->memberByPersNumber(copy.persNumber);
        if (samePersNumber.id > 0 && samePersNumber.id != copy.id) {
            if (samePersNumber.active) {
                lwMessageBox box(
                    server,
                    QCoreApplication::translate("MemberDistribution",
                                                "Es existiert bereits anderer Mitarbeiter als %1, "
                                                "%2 (%3) mit der selben Personalnummer auf dem "
                                                "Schloss.")
                        .arg(copy.lastName, copy.firstName, persNumber),
                    lwMessageBox::IconAlert, lwMessageBox::ButtonsCancel);
                box.exec();
                lockRow->setDisabled(false);
                return;
            }
            // An inactive lock user with this personnel number is the same person: take it over.
            copy.id = samePersNumber.id;
            update = true;
        }
    }
    int code = api->saveMember(copy, update);
    const int rights = Wait::quitting()
                           ? LW_RC_ABANDONED
                           : api->saveRights(copy, Configurations::instance().readStdRights());
    code = code != 0 ? code : rights;
    AuditRecorder::record(
        AuditRecorder::onSystem(AuditAction::memberDistribute, connection)
            .withPerson(copy.persNumber, copy.lockUser)
            .withOutcome(code != 0 ? AuditAction::outcomeOf(code)
                                   : QString::fromLatin1(update ? AuditAction::updated
                                                                : AuditAction::inserted))
            .withCode(code));
    // The row stays greyed until the next poll has rebuilt it from the new member list.
    connection->invalidateMembers();
    connection->status()->changed = true;
}

QList<MemberDistribution::MenuEntry>
MemberDistribution::menuEntries(LockFleet &fleet, const lwTreeWidgetItem *staffRow) {
    QList<MenuEntry> entries;
    entries.append({QStringLiteral("%1, %2").arg(staffRow->lastName, staffRow->firstName), false,
                    false, nullptr});
    entries.append(
        {QCoreApplication::translate("MemberDistribution", "an alle Schlösser verteilen"),
         !fleet.distributing(), true, nullptr});
    for (theLwConnection *record : fleet.systems()) {
        LwLockStatus *status = record->connection->status();
        if (!status->ready()) {
            continue;
        }
        entries.append({QStringLiteral("--> %1").arg(status->serverName()),
                        !(record->item && record->item->isDisabled()), false, record});
    }
    return entries;
}

void MemberDistribution::choose(LockFleet &fleet, lwTreeWidgetItem *staffRow,
                                const QList<MenuEntry> &entries, int index) {
    if (index < 0 || index >= entries.size() || !entries.at(index).enabled) {
        return;
    }
    const MenuEntry &chosen = entries.at(index);
    // A copy: the staff rows may be rebuilt (a new staff load) while a question is open or a
    // lock works.
    const LockMember staff = staffMember(*staffRow);
    if (chosen.target) {
        copyToLock(fleet, staff, chosen.target->connection);
        return;
    }
    if (!chosen.all) {
        return;
    }
    fleet.distributing() = true;
    const QString persNumber = QString::number(staff.persNumber);
    lwMessageBox box(QCoreApplication::translate("MemberDistribution", "Mitarbeiter Speichern"),
                     QCoreApplication::translate("MemberDistribution",
                                                 "%1, %2 (%3) an alle Schlösser übertragen?")
                         .arg(staff.lastName, staff.firstName, persNumber),
                     lwMessageBox::IconAlert, lwMessageBox::ButtonsOkCancel);
    box.exec();
    if (box.result() == 1) {
        for (const MenuEntry &entry : entries) {
            if (Wait::quitting())
                break;
            // A system still in the list that is busy right now (greyed) is left out.
            if (entry.target && fleet.contains(entry.target) && !entry.target->item->isDisabled()) {
                copyToLock(fleet, staff, entry.target->connection);
            }
        }
    }
    fleet.distributing() = false;
}

void MemberDistribution::showMenu(LockFleet &fleet, QWidget *parent, lwTreeWidgetItem *staffRow,
                                  const QPoint &globalPos, QAction *extra) {
    const QList<MenuEntry> entries = menuEntries(fleet, staffRow);
    QList<QAction *> actions;
    for (const MenuEntry &entry : entries) {
        auto *action = entry.target
                           ? new QAction(QIcon(QStringLiteral(":/Groups-Meeting-Dark.png")),
                                         entry.text, parent)
                           : new QAction(entry.text, parent);
        action->setEnabled(entry.enabled);
        actions.append(action);
    }
    if (extra)
        actions.append(extra); // triggers by itself; deleted with the others
    QAction *picked = QMenu::exec(actions, globalPos);
    const int index = int(actions.indexOf(picked));
    qDeleteAll(actions);
    choose(fleet, staffRow, entries, index);
}
