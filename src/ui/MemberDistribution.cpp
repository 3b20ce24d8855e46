#include "MemberDistribution.h"

#include "api/LwTcpApi.h"
#include "app/Configurations.h"
#include "locks/LockwardenConnection.h"
#include "locks/lwTreeWidgetItem.h"
#include "locks/theLwConnection.h"
#include "lwMessageBox.h"
#include "lwStudioMainForm.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

void MemberDistribution::drop(lwTreeWidgetItem *source, lwTreeWidgetItem *dest) {
    if (!source || !dest || source->kind != lwTreeWidgetItem::KindStaffMember ||
        !dest->connection || !dest->lockItem) {
        return;
    }
    LockwardenConnection *connection = dest->connection;
    LwTcpApi *api = connection->api();
    lwTreeWidgetItem *lockRow = dest->lockItem;

    LockMember copy;
    copy.lastName = source->lastName;
    copy.firstName = source->firstName;
    copy.title = source->title;
    copy.id = source->id;
    copy.oneOpen = source->oneOpen;
    copy.active = source->active;
    copy.persNumber = source->persNumber;
    copy.lockUser = api->nextFreeLockUser();
    const QString persNumber = QString::number(copy.persNumber); // names and number in one pass

    lockRow->setDisabled(true);
    const QString server = connection->status()->serverName();
    bool update = false;
    const LockMember sameId = api->memberById(copy.id);
    if (sameId.id > 0) {
        if (sameId.active) {
            lwMessageBox box(server,
                             QStringLiteral("Es existiert bereits %1, %2 (%3) auf dem Schloss. "
                                            "Daten überschreiben?")
                                 .arg(copy.lastName, copy.firstName, persNumber),
                             lwMessageBox::IconAlert, lwMessageBox::ButtonsOkCancel);
            box.exec();
            if (box.result() != 1) {
                lockRow->setDisabled(false);
                return;
            }
        }
        update = true;
    } else {
        const LockMember samePersNumber = api->memberByPersNumber(copy.persNumber);
        if (samePersNumber.id > 0 && samePersNumber.id != copy.id) {
            if (samePersNumber.active) {
                lwMessageBox box(server,
                                 QStringLiteral("Es existiert bereits anderer Mitarbeiter als %1, "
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
    api->saveMember(copy, update);
    api->saveRights(copy, Configurations::instance().readStdRights());
    // The row stays greyed until the next poll has rebuilt it from the new member list.
    connection->invalidateMembers();
    connection->status()->changed = true;
}

QList<MemberDistribution::MenuEntry>
MemberDistribution::menuEntries(const lwStudioMainForm &window, const lwTreeWidgetItem *staffRow) {
    QList<MenuEntry> entries;
    entries.append({QStringLiteral("%1, %2").arg(staffRow->lastName, staffRow->firstName), false,
                    false, nullptr});
    entries.append(
        {QStringLiteral("an alle Schlösser verteilen"), !window.distributing, true, nullptr});
    for (theLwConnection *record : window.connections) {
        LwLockStatus *status = record->connection->status();
        if (!status->ready()) {
            continue;
        }
        entries.append({QStringLiteral("--> %1").arg(status->serverName()),
                        !record->item->isDisabled(), false, record});
    }
    return entries;
}

void MemberDistribution::choose(lwStudioMainForm &window, lwTreeWidgetItem *staffRow,
                                const QList<MenuEntry> &entries, int index) {
    if (index < 0 || index >= entries.size() || !entries.at(index).enabled) {
        return;
    }
    const MenuEntry &chosen = entries.at(index);
    if (chosen.target) {
        drop(staffRow, chosen.target->item);
        return;
    }
    if (!chosen.all) {
        return;
    }
    window.distributing = true;
    const QString persNumber = QString::number(staffRow->persNumber);
    lwMessageBox box(QStringLiteral("Mitarbeiter Speichern"),
                     QStringLiteral("%1, %2 (%3) an alle Schlösser übertragen?")
                         .arg(staffRow->lastName, staffRow->firstName, persNumber),
                     lwMessageBox::IconAlert, lwMessageBox::ButtonsOkCancel);
    box.exec();
    if (box.result() == 1) {
        for (const MenuEntry &entry : entries) {
            // A system still in the list that is busy right now (greyed) is left out.
            if (entry.target && window.connections.contains(entry.target) &&
                !entry.target->item->isDisabled()) {
                drop(staffRow, entry.target->item);
            }
        }
    }
    window.distributing = false;
}

void MemberDistribution::showMenu(lwStudioMainForm &window, lwTreeWidgetItem *staffRow,
                                  const QPoint &globalPos) {
    const QList<MenuEntry> entries = menuEntries(window, staffRow);
    QList<QAction *> actions;
    for (const MenuEntry &entry : entries) {
        auto *action = entry.target
                           ? new QAction(QIcon(QStringLiteral(":/Groups-Meeting-Dark.png")),
                                         entry.text, &window)
                           : new QAction(entry.text, &window);
        action->setEnabled(entry.enabled);
        actions.append(action);
    }
    QAction *picked = QMenu::exec(actions, globalPos);
    const int index = int(actions.indexOf(picked));
    qDeleteAll(actions);
    choose(window, staffRow, entries, index);
}
