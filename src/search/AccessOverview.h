#pragma once

#include "export/ExportLockSnapshot.h"
#include "export/InfoTable.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

// Where one person has access: one row per lock system of the list — the system, its host, the
// person's lock user number there, whether the entry is active and in the controller's list,
// and the rights per lock in the export's words. A system that is offline says so instead of
// being left out, and so does one whose lock users the console has not read. Built from what
// the console already holds; no request goes to a box.
class AccessOverview {
    Q_DECLARE_TR_FUNCTIONS(AccessOverview)
public:
    // The person: by personnel number when it has one, else by last and first name.
    struct Person {
        QString lastName;
        QString firstName;
        qint64 persNumber = 0;
    };

    static bool isPerson(const LockMember &member, const Person &person);
    // The table with a header row; `systems` in list order.
    static InfoTable build(const Person &person, const QList<ExportLockSnapshot> &systems);
    static QList<InfoCell> header();
    // How a system is named in a table: its server name, or its host before it answered.
    static QString systemName(const LwStatusValues &status);
    static QString hostText(const LwStatusValues &status);
};
