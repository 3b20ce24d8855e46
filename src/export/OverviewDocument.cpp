/*
 * Assembles the export's list of tables from snapshots of lock systems. snapshot copies the status
 * values, the configuration record and the cached member list from a connection. build then emits
 * the title table and one overview table with a row per system. After that it adds, for each
 * system in list order, a name banner, the system's settings table and, when members were cached,
 * its member table. The builders read only the snapshots passed in, so copying and building can
 * happen at different times.
 */
#include "OverviewDocument.h"

#include "MemberTable.h"
#include "SettingsTable.h"
#include "api/LwTcpApi.h"
#include "locks/LockwardenConnection.h"
#include "util/Utils.h"

#include <QCoreApplication>

ExportLockSnapshot OverviewDocument::snapshot(const LockwardenConnection &connection) {
    ExportLockSnapshot snap;
    // The three parts are read through three separate calls on the connection.
    snap.status = connection.status()->values();
    snap.record = connection.api()->configRecord();
    // An empty optional here makes build leave out this system's member table.
    snap.members = connection.cachedMembers();
    return snap;
}

InfoTable OverviewDocument::titleTable() {
    InfoTable table;
    table.backgroundColour = QStringLiteral("#ffffff");
    InfoCell title =
        InfoCell::textCell(QCoreApplication::translate("OverviewDocument", "Lockwarden Export"));
    title.fontSize = 6;
    table.appendRow({title});
    return table;
}

InfoTable OverviewDocument::overviewTable(const QList<ExportLockSnapshot> &systems) {
    InfoTable table;
    table.backgroundColour = QStringLiteral("#ffffff");
    QList<InfoCell> header;
    // The titles are marked for translation and translated at run time. The Denvaro title carries
    // no mark, so translate finds no entry for it and returns it unchanged.
    for (const char *title : {QT_TRANSLATE_NOOP("OverviewDocument", "Bezeichnung"),
                              QT_TRANSLATE_NOOP("OverviewDocument", "Host"),
                              QT_TRANSLATE_NOOP("OverviewDocument", "Schlösser"),
                              QT_TRANSLATE_NOOP("OverviewDocument", "Version"), "Denvaro",
                              QT_TRANSLATE_NOOP("OverviewDocument", "RA-Vor")})
        header << InfoCell::textCell(QCoreApplication::translate("OverviewDocument", title));
    table.appendRow(header);
    // headerRow refers to row 0, which was just appended. Setting it afterwards still makes that
    // row bold in HTML.
    table.headerRow = true;
    table.alternateRows = true;
    for (const ExportLockSnapshot &system : systems) {
        const LwStatusValues &s = system.status;
        // Six cells per system, matching the six titles, with the lock count and the RA-Vor
        // version as number cells.
        table.appendRow({InfoCell::textCell(s.serverName), InfoCell::textCell(s.login.host),
                         InfoCell::numberCell(s.numberOfLocks), InfoCell::textCell(s.version),
                         InfoCell::textCell(Utils::controllerVariantName(s.dvVersion)),
                         InfoCell::numberCell(s.ipboxVersion)});
    }
    return table;
}

InfoTable OverviewDocument::nameTable(const QString &serverName) {
    InfoTable table;
    table.backgroundColour = QStringLiteral("#CCCCCC");
    // The banner spans the full width, unlike the other tables, whose width attribute stays unset.
    table.widthPercent = 100;
    InfoCell name = InfoCell::textCell(serverName);
    name.fontSize = 4;
    table.appendRow({name});
    return table;
}

QList<InfoTable> OverviewDocument::build(const QList<ExportLockSnapshot> &systems) {
    QList<InfoTable> tables;
    tables << titleTable() << overviewTable(systems);
    for (const ExportLockSnapshot &system : systems) {
        tables << nameTable(system.status.serverName)
               << buildSettingsTable(system.status, system.record);
        // A system whose member list was never loaded gets two tables in its section instead of
        // three.
        if (system.members)
            tables << MemberTable::build(*system.members, system.status.numberOfLocks);
    }
    return tables;
}
