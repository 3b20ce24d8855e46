#pragma once

#include "api/LockMember.h"

#include <QList>
#include <QPoint>
#include <QString>

class LockwardenConnection;
class LockFleet;
class LockRows;
class OperationRunner;
class QAction;
class QWidget;
class lwTreeWidgetItem;
struct theLwConnection;

// Copies a staff member onto lock systems as a lock user: by a drop onto a lock system's row or
// through the staff member's context menu (one system, or all online ones).
class MemberDistribution {
public:
    // Writes the staff row's member onto the lock system of `dest` (a row of that system):
    // smallest free lock user number, an overwrite question for an existing active member, the
    // clash message for another active member with the same personnel number, the take-over
    // of an inactive one, then the standard rights template; the system reloads its members.
    static void drop(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                     lwTreeWidgetItem *source, lwTreeWidgetItem *dest);
    // The same for a staff member copied out of its row, onto the lock system of `connection`
    // (nothing happens when that system is no longer in the list). Says so when the lock
    // system is busy with another operation.
    static void copyToLock(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                           const LockMember &staff, LockwardenConnection *connection);
    // The staff member a staff row carries (no lock user number, no rights yet).
    static LockMember staffMember(const lwTreeWidgetItem &row);

    struct MenuEntry {
        QString text;
        bool enabled = true;
        bool all = false;                  // "an alle Schlösser verteilen"
        theLwConnection *target = nullptr; // one lock system
    };
    // The staff member menu: title, "an alle Schlösser verteilen" and one entry per ready system.
    static QList<MenuEntry> menuEntries(LockFleet &fleet, const LockRows &rows,
                                        const lwTreeWidgetItem *staffRow);
    // Carries out the menu entry `index` (asks first for "an alle Schlösser verteilen").
    static void choose(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                       lwTreeWidgetItem *staffRow, const QList<MenuEntry> &entries, int index);
    // Shows the menu at `globalPos` (with `extra` at its end, an entry that acts by itself)
    // and carries out the choice.
    static void showMenu(LockFleet &fleet, OperationRunner &runner, LockRows &rows, QWidget *parent,
                         lwTreeWidgetItem *staffRow, const QPoint &globalPos,
                         QAction *extra = nullptr);
};
