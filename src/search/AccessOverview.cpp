/*
 * Builds one person's access table: a header, then, for each system in order, either a row per
 * matching lock user or a single note row. The note says the system is unreachable, its users were
 * not read, or the person has no access there. Rows carry at most three rights columns, limited by
 * the system's lock count.
 */
#include "AccessOverview.h"

#include "export/MemberTable.h"

#include <algorithm>

namespace {

// The header has this many rights columns; a system reporting more locks is cut to this number.
constexpr int maxLocks = 3;

// The status cell of a system where the person has no row, with the other cells left empty.
QList<InfoCell> noteRow(const LwStatusValues &status, const QString &note) {
    // Only three cells: name, host, and the note in the lock user column.
    return {InfoCell::textCell(AccessOverview::systemName(status)),
            InfoCell::textCell(AccessOverview::hostText(status)), InfoCell::textCell(note)};
}

} // namespace

// A person with a personnel number matches on it alone. Without one, only members with no positive
// personnel number and exactly the same last and first name match, with case counted.
bool AccessOverview::isPerson(const LockMember &member, const Person &person) {
    if (person.persNumber > 0)
        return member.persNumber == person.persNumber;
    return member.persNumber <= 0 && member.lastName == person.lastName &&
           member.firstName == person.firstName;
}

// The server name when known, otherwise the login host.
QString AccessOverview::systemName(const LwStatusValues &status) {
    return status.serverName.isEmpty() ? status.login.host : status.serverName;
}

QString AccessOverview::hostText(const LwStatusValues &status) {
    return QStringLiteral("%1:%2").arg(status.login.host).arg(status.login.port);
}

QList<InfoCell> AccessOverview::header() {
    return {InfoCell::textCell(tr("Schloss")),          InfoCell::textCell(tr("Host")),
            InfoCell::textCell(tr("Benutzernummer")),   InfoCell::textCell(tr("Aktiv")),
            InfoCell::textCell(tr("Im Controller")),    InfoCell::textCell(tr("Rechte Schloss 1")),
            InfoCell::textCell(tr("Rechte Schloss 2")), InfoCell::textCell(tr("Rechte Schloss 3"))};
}

InfoTable AccessOverview::build(const Person &person, const QList<ExportLockSnapshot> &systems) {
    InfoTable table;
    table.headerRow = true;
    table.alternateRows = true;
    table.appendRow(header());
    for (const ExportLockSnapshot &system : systems) {
        const LwStatusValues &status = system.status;
        // Checked first: an unreachable system gets its note even when its members were read.
        if (!status.ready) {
            table.appendRow(noteRow(status, tr("nicht erreichbar")));
            continue;
        }
        if (!system.members) {
            table.appendRow(noteRow(status, tr("Benutzer nicht gelesen")));
            continue;
        }
        // A person with several lock users on one system gets one row for each.
        bool found = false;
        for (const LockMember &member : *system.members) {
            if (!isPerson(member, person))
                continue;
            found = true;
            QList<InfoCell> row{
                InfoCell::textCell(systemName(status)), InfoCell::textCell(hostText(status)),
                InfoCell::numberCell(member.lockUser, InfoCell::AlignDefault),
                InfoCell::yesNoCell(member.active != 0, InfoCell::AlignDefault),
                InfoCell::yesNoCell(member.inControllerList, InfoCell::AlignDefault)};
            // A system with fewer locks gives a shorter row; the missing rights cells are absent,
            // not empty.
            const int locks = std::min(status.numberOfLocks, maxLocks);
            for (int lock = 1; lock <= locks; ++lock)
                row << InfoCell::textCell(MemberTable::rightsSummary(member, lock));
            table.appendRow(row);
        }
        if (!found)
            table.appendRow(noteRow(status, tr("kein Zugang")));
    }
    return table;
}
