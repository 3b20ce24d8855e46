/*
 * Builds an export's member table from a lock system's member list. build keeps only members whose
 * active field is nonzero and asks row for each one. row emits the personnel number, name and lock
 * user cells, followed by one rightsSummary cell per lock. Rights are read from the member's
 * per-lock lists, indexed by lock minus one.
 */
#include "MemberTable.h"

#include "api/LockMember.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// The right id reported as Admin, and only for lock 1.
constexpr int rightAdmin = 1;
// Number of per-lock right lists that are read. Lock numbers outside 1 to 3 give an empty summary,
// and row clamps the lock count to this.
constexpr int maxLocks = 3;

// Rights in the order the summary lists them; the administrator right is lock 1's only.
struct RightName {
    int id;
    const char *name;
};
const RightName summaryRights[] = {
    {2, QT_TRANSLATE_NOOP("MemberTable", "Code")},
    {3, QT_TRANSLATE_NOOP("MemberTable", "Chipkarte")},
    {5, QT_TRANSLATE_NOOP("MemberTable", "2 aus x")},
    {7, QT_TRANSLATE_NOOP("MemberTable", "ohne Zeitverz.")},
    {8, QT_TRANSLATE_NOOP("MemberTable", "2 Augen Öffnung")},
    {9, QT_TRANSLATE_NOOP("MemberTable", "EMA")},
    {10, QT_TRANSLATE_NOOP("MemberTable", "Fernfreigabe")},
};

} // namespace

QString MemberTable::rightsSummary(const LockMember &member, int lock) {
    if (lock < 1 || lock > maxLocks)
        return QString();
    const QList<int> &rights = member.rights[static_cast<size_t>(lock - 1)];
    QStringList parts;
    if (lock == 1 && rights.contains(rightAdmin))
        parts << QStringLiteral("Admin");
    // The parts follow the order of summaryRights, not the member's list: rights {9, 1, 3} on lock
    // 1 give "Admin, Chipkarte, EMA".
    for (const RightName &right : summaryRights) {
        if (rights.contains(right.id))
            parts << QCoreApplication::translate("MemberTable", right.name);
    }
    return parts.join(QStringLiteral(", "));
}

QList<InfoCell> MemberTable::row(const LockMember &member, int numberOfLocks) {
    QList<InfoCell> cells;
    cells << InfoCell::numberCell(member.persNumber)
          << InfoCell::textCell(member.lastName + QStringLiteral(", ") + member.firstName);
    // A lock user of -1 gets a dash in place of the number and no per-lock summaries. It gets only
    // an extra Admin cell, when lock 1's rights hold the administrator right, so such rows are
    // shorter than the others.
    if (member.lockUser == -1) {
        cells << InfoCell::textCell(QStringLiteral("-"));
        if (member.rights[0].contains(rightAdmin))
            cells << InfoCell::textCell(QStringLiteral("Admin"));
        return cells;
    }
    cells << InfoCell::numberCell(member.lockUser);
    // Values below -1 still get the number cell but no summaries. The count is clamped:
    // numberOfLocks 5 yields three summary cells, and 0 or less yields none.
    if (member.lockUser >= 0) {
        const int locks = std::clamp(numberOfLocks, 0, maxLocks);
        for (int lock = 1; lock <= locks; ++lock)
            cells << InfoCell::textCell(rightsSummary(member, lock));
    }
    return cells;
}

InfoTable MemberTable::build(const QList<LockMember> &members, int numberOfLocks) {
    InfoTable table;
    table.alternateRows = true;
    table.backgroundColour = QStringLiteral("#ffffff");
    for (const LockMember &member : members) {
        if (member.active != 0)
            table.appendRow(row(member, numberOfLocks));
    }
    return table;
}
