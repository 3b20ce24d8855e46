#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// One row of a desired-state file, read and checked: who should have which rights on which
// lock systems, and from when to when.
struct DesiredStateRow {
    int line = 0; // where the row starts in the file (1: the header)
    qint64 persNumber = 0;
    QString lastName;
    QString firstName;
    QString title;
    bool everySystem = false;         // "*"
    QStringList systems;              // "host:port" of each system named (port always written)
    bool templateRights = false;      // "Vorlage": the standard rights template
    std::array<QList<int>, 3> rights; // right ids of locks 1 to 3, ascending
    QDate validFrom;                  // null: no start
    QDate validTo;                    // null: no end

    // Whether the row is in force on `day` (whole days, both ends included).
    bool validOn(const QDate &day) const {
        return (validFrom.isNull() || validFrom <= day) && (validTo.isNull() || day <= validTo);
    }
    // Whether the row governs the system `hostPort` ("host:port").
    bool names(const QString &hostPort) const { return everySystem || systems.contains(hostPort); }
};
