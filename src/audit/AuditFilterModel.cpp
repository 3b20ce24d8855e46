/*
 * Narrows the rows of an AuditTableModel to those that pass the viewer's filters, and turns the
 * rows that pass into an export table. Each setter stores its criterion and calls
 * invalidateFilter, so the proxy runs filterAcceptsRow again over every source row. setEntries
 * must come first, because with no entries model every row is rejected. table() walks the proxy's
 * rows in their current filtered and sorted order and maps each one back to its source entry.
 */
#include "AuditFilterModel.h"

#include "AuditTableModel.h"

AuditFilterModel::AuditFilterModel(QObject *parent) : QSortFilterProxyModel(parent) {}

void AuditFilterModel::setEntries(AuditTableModel *entries) {
    m_entries = entries;
    setSourceModel(entries);
}

void AuditFilterModel::setPeriod(const QDate &from, const QDate &to) {
    m_from = from;
    m_to = to;
    invalidateFilter();
}

void AuditFilterModel::setAction(const QString &action) {
    m_action = action;
    invalidateFilter();
}

void AuditFilterModel::setSystem(const QString &text) {
    m_system = text.trimmed();
    invalidateFilter();
}

void AuditFilterModel::setPerson(const QString &text) {
    m_person = text.trimmed();
    invalidateFilter();
}

bool AuditFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const {
    // The table is flat, so only top-level rows can pass. With no entries model set, nothing
    // passes.
    if (!m_entries || sourceParent.isValid())
        return false;
    const AuditEntry &entry = m_entries->entry(sourceRow);
    // The comparison is by local calendar day, and both ends of the period are inclusive. An entry
    // at 23:30 UTC can fall on the next local day.
    const QDate day = entry.time.toLocalTime().date();
    if ((m_from.isValid() && day < m_from) || (m_to.isValid() && day > m_to))
        return false;
    if (!m_action.isEmpty() && entry.action != m_action)
        return false;
    // The system text matches a part of either the host:port or the server name, in any case, so
    // "lock01" passes "Lock01:4000".
    if (!m_system.isEmpty() && !entry.system.contains(m_system, Qt::CaseInsensitive) &&
        !entry.server.contains(m_system, Qt::CaseInsensitive))
        return false;
    if (!m_person.isEmpty()) {
        // Numbers are matched as decimal substrings, so "12" passes 3120. Zero counts as unset, so
        // a filter of "0" never matches an entry that has no number.
        const bool pers =
            entry.persNumber != 0 && QString::number(entry.persNumber).contains(m_person);
        const bool user = entry.lockUser != 0 && QString::number(entry.lockUser).contains(m_person);
        if (!pers && !user)
            return false;
    }
    return true;
}

InfoTable AuditFilterModel::table() const {
    InfoTable table;
    table.headerRow = true;
    table.alternateRows = true;
    table.borderWidth = 1;
    table.widthPercent = 100;
    QList<InfoCell> header;
    for (int column = 0; column < AuditTableModel::ColumnCount; ++column)
        header << InfoCell::textCell(AuditTableModel::columnTitle(column));
    table.appendRow(header);
    if (!m_entries)
        return table;
    for (int row = 0; row < rowCount(); ++row) {
        // The proxy row is mapped to its source row, so the export follows the view's filtering
        // and sort order.
        const AuditEntry &entry = m_entries->entry(mapToSource(index(row, 0)).row());
        QList<InfoCell> cells;
        for (int column = 0; column < AuditTableModel::ColumnCount; ++column)
            cells << InfoCell::textCell(AuditTableModel::text(entry, column));
        table.appendRow(cells);
    }
    return table;
}
