#include "FleetAccessReport.h"

#include "AccessOverview.h"
#include "export/MemberTable.h"

#include <algorithm>

namespace {

constexpr int maxLocks = 3;

} // namespace

QList<InfoCell> FleetAccessReport::header() {
    return {InfoCell::textCell(tr("Personalnummer")),   InfoCell::textCell(tr("Name")),
            InfoCell::textCell(tr("Schloss")),          InfoCell::textCell(tr("Benutzernummer")),
            InfoCell::textCell(tr("Rechte Schloss 1")), InfoCell::textCell(tr("Rechte Schloss 2")),
            InfoCell::textCell(tr("Rechte Schloss 3")), InfoCell::textCell(tr("Aktiv"))};
}

InfoTable FleetAccessReport::build(const QList<ExportLockSnapshot> &systems, int *skipped) {
    InfoTable table;
    table.headerRow = true;
    table.alternateRows = true;
    qsizetype rows = 1;
    for (const ExportLockSnapshot &system : systems)
        rows += system.status.ready && system.members ? system.members->size() : 0;
    table.rows.reserve(rows);
    table.appendRow(header());
    int left = 0;
    for (const ExportLockSnapshot &system : systems) {
        if (!system.status.ready || !system.members) {
            ++left;
            continue;
        }
        const InfoCell name = InfoCell::externalTextCell(AccessOverview::systemName(system.status));
        const int locks = std::clamp(system.status.numberOfLocks, 0, maxLocks);
        for (const LockMember &member : *system.members) {
            QList<InfoCell> row;
            row.reserve(8);
            row << InfoCell::numberCell(member.persNumber, InfoCell::AlignDefault)
                << InfoCell::externalTextCell(member.firstName.isEmpty()
                                                  ? member.lastName
                                                  : member.lastName + QStringLiteral(", ") +
                                                        member.firstName)
                << name << InfoCell::numberCell(member.lockUser, InfoCell::AlignDefault);
            for (int lock = 1; lock <= maxLocks; ++lock)
                row << InfoCell::textCell(lock <= locks ? MemberTable::rightsSummary(member, lock)
                                                        : QString());
            row << InfoCell::yesNoCell(member.active != 0, InfoCell::AlignDefault);
            table.appendRow(row);
        }
    }
    if (skipped)
        *skipped = left;
    return table;
}
