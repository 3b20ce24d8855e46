#pragma once

#include "export/ExportLockSnapshot.h"
#include "export/InfoTable.h"

#include <QCoreApplication>
#include <QList>

class QIODevice;

// The fleet's access report: one table of every lock user on every reachable lock system —
// personnel number, name, system, lock user number, rights per lock in the export's words,
// active — in list order, the file an auditor asks for. Systems that are offline or whose
// lock users were never read have no rows; `skipped` counts them.
class FleetAccessReport {
    Q_DECLARE_TR_FUNCTIONS(FleetAccessReport)
public:
    static InfoTable build(const QList<ExportLockSnapshot> &systems, int *skipped = nullptr);
    static QList<InfoCell> header();
    // The same table as CSV, streamed into `device` row by row with the CSV writer's rules:
    // byte for byte what CsvTableWriter makes of build(), without holding a cell per field.
    // The number of lock user rows, or -1 when writing failed.
    static qint64 writeCsv(QIODevice &device, const QList<ExportLockSnapshot> &systems);
};
