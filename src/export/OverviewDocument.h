#pragma once

#include "ExportLockSnapshot.h"
#include "InfoTable.h"

#include <QList>

class LockwardenConnection;

// The export's document model: the title, the overview of all documented lock systems, then
// per system its name, its settings and (when loaded) its lock users.
class OverviewDocument {
public:
    // Copies what the export needs of one lock system. Reads only cached state under the
    // locks that guard it, never the lock itself; safe on any thread.
    static ExportLockSnapshot snapshot(const LockwardenConnection &connection);

    static QList<InfoTable> build(const QList<ExportLockSnapshot> &systems);

    static InfoTable titleTable();
    static InfoTable overviewTable(const QList<ExportLockSnapshot> &systems);
    static InfoTable nameTable(const QString &serverName);
};
