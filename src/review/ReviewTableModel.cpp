/*
 * Presents an access review as a flat table. m_rows holds one (system, row) reference per shown
 * row, in system-then-row order, and every cell is read from the Review through that reference
 * when the view asks. setReview and setFilter reset the model and rebuild the references.
 * rowsChanged either rebuilds, when the row count moved or a state filter is set, or signals
 * changed cells only. The Review is held by pointer, so it must stay alive while the model uses
 * it.
 */
#include "ReviewTableModel.h"

#include <QBrush>

#include <algorithm>

ReviewTableModel::ReviewTableModel(QObject *parent) : QAbstractTableModel(parent) {}

// The reset brackets the swap so views drop every index into the old review before the rows are
// rebuilt.
void ReviewTableModel::setReview(const Review *review) {
    beginResetModel();
    m_review = review;
    rebuild();
    endResetModel();
}

// Both texts are trimmed, so blanks alone mean no filter on that field.
void ReviewTableModel::setFilter(const QString &system, const QString &person, StateFilter state) {
    beginResetModel();
    m_system = system.trimmed();
    m_person = person.trimmed();
    m_state = state;
    rebuild();
    endResetModel();
}

// Applies the state and person filters to one row; the system filter is applied per system in
// rebuild instead.
bool ReviewTableModel::shown(const ReviewRow &row) const {
    switch (m_state) {
    case AllRows:
        break;
    case OpenRows:
        if (row.decided())
            return false;
        break;
    case DecidedRows:
        if (!row.decided())
            return false;
        break;
    case ChangedRows:
        if (!row.changedSinceStart)
            return false;
        break;
    }
    // The person text matches as a substring of the personnel number or, ignoring case, of the
    // last or first name: "12" shows personnel number 4123.
    if (!m_person.isEmpty() && !QString::number(row.member.persNumber).contains(m_person) &&
        !row.member.lastName.contains(m_person, Qt::CaseInsensitive) &&
        !row.member.firstName.contains(m_person, Qt::CaseInsensitive))
        return false;
    return true;
}

// Walks systems in order and the rows within each, so m_rows ends sorted by (system, row), which
// rowOf's binary search relies on. m_total counts every row of the review, filtered or not.
void ReviewTableModel::rebuild() {
    m_rows.clear();
    m_total = 0;
    if (!m_review)
        return;
    const QList<ReviewSystem> &systems = m_review->systems();
    for (const ReviewSystem &system : systems)
        m_total += system.rows.size();
    // With no filter set, every row is shown and shown() is skipped. Otherwise the reserve guesses
    // a quarter: 4000 rows reserve 1000.
    const bool everything = m_system.isEmpty() && m_person.isEmpty() && m_state == AllRows;
    m_rows.reserve(size_t(everything ? m_total : m_total / 4));
    for (int s = 0; s < systems.size(); ++s) {
        const ReviewSystem &system = systems[s];
        // A system matches when its host:port or server name contains the text, ignoring case; a
        // system that does not match adds none of its rows.
        if (!m_system.isEmpty() && !system.hostPort.contains(m_system, Qt::CaseInsensitive) &&
            !system.server.contains(m_system, Qt::CaseInsensitive))
            continue;
        for (int r = 0; r < system.rows.size(); ++r) {
            if (everything || shown(system.rows[r]))
                m_rows.push_back({s, r});
        }
    }
}

void ReviewTableModel::rowsChanged(const QList<Review::RowRef> &rows) {
    if (!m_review || rows.isEmpty())
        return;
    // Recounts all rows; a total different from the last rebuild's means rows were added.
    qsizetype total = 0;
    for (const ReviewSystem &system : m_review->systems())
        total += system.rows.size();
    if (total != m_total || m_state != AllRows) {
        // Rows joined, or a state filter may now hide or show them: the filter runs again.
        beginResetModel();
        rebuild();
        endResetModel();
        return;
    }
    // Otherwise each changed row that is still shown gets one dataChanged across all its columns;
    // rows filtered out are passed over.
    for (const Review::RowRef &ref : rows) {
        const int row = rowOf(ref);
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
}

// An out-of-range table row gives a default RowRef.
Review::RowRef ReviewTableModel::refAt(int row) const {
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)] : Review::RowRef{};
}

// Binary search with the same (system, row) order that rebuild produces; -1 when the reference is
// not among the shown rows.
int ReviewTableModel::rowOf(Review::RowRef ref) const {
    const auto at = std::lower_bound(
        m_rows.begin(), m_rows.end(), ref, [](const Review::RowRef &a, const Review::RowRef &b) {
            return a.system != b.system ? a.system < b.system : a.row < b.row;
        });
    return at != m_rows.end() && *at == ref ? int(at - m_rows.begin()) : -1;
}

// A flat table: only the invalid root has rows or columns.
int ReviewTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReviewTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// An undecided row that changed since the start shows that change instead of a decision; a
// revocation lists the revoked rights after a colon.
QString ReviewTableModel::decisionText(const ReviewRow &row) {
    if (!row.decided() && row.changedSinceStart)
        return tr("geändert seit Beginn");
    QString text = Review::decisionText(row.decision);
    if (row.decision == ReviewRow::RevokeRights)
        text += QStringLiteral(": ") + Review::rightsPairs(row.revoked);
    return text;
}

QVariant ReviewTableModel::data(const QModelIndex &index, int role) const {
    if (!m_review || !index.isValid() || size_t(index.row()) >= m_rows.size())
        return QVariant();
    const Review::RowRef ref = m_rows[size_t(index.row())];
    const ReviewSystem &system = m_review->system(ref.system);
    const ReviewRow &row = system.rows.at(ref.row);
    // The decision cell is dark red for an open changed row or a revoking decision; otherwise the
    // whole row of an inactive member is grey.
    if (role == Qt::ForegroundRole) {
        if (index.column() == Decision && !row.decided() && row.changedSinceStart)
            return QBrush(Qt::darkRed);
        if (index.column() == Decision && row.revokes())
            return QBrush(Qt::darkRed);
        if (row.member.active == 0)
            return QBrush(Qt::gray);
        return QVariant();
    }
    // Display and tooltip give the same text.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    const LockMember &m = row.member;
    switch (Column(index.column())) {
    case System:
        return system.server.isEmpty() ? system.hostPort : system.server;
    case PersNumber:
        return m.persNumber;
    case Name:
        // With a title the name reads "Last, Title First". Without one it reads "Last, First", or
        // only the last name when there is no first name.
        return m.title.isEmpty()
                   ? (m.firstName.isEmpty() ? m.lastName
                                            : m.lastName + QStringLiteral(", ") + m.firstName)
                   : QStringLiteral("%1, %2 %3").arg(m.lastName, m.title, m.firstName);
    case LockUser:
        return m.lockUser;
    case Rights1:
    case Rights2:
    case Rights3: {
        // Rights1 to Rights3 map to locks 1 to 3; a column past the system's lock count stays
        // empty, e.g. Rights3 on a two-lock system.
        const int lock = index.column() - Rights1 + 1;
        return lock <= system.locks ? Review::rightsText(m, lock) : QString();
    }
    case Decision:
        return decisionText(row);
    case Comment:
        return row.comment;
    case Result:
        return row.result;
    case ColumnCount:
        break;
    }
    return QVariant();
}

// Only horizontal display headers are named here; every other request goes to the base class.
QVariant ReviewTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (Column(section)) {
    case System:
        return tr("Schloss");
    case PersNumber:
        return tr("Personalnummer");
    case Name:
        return tr("Name");
    case LockUser:
        return tr("Benutzernummer");
    case Rights1:
        return tr("Rechte Schloss 1");
    case Rights2:
        return tr("Rechte Schloss 2");
    case Rights3:
        return tr("Rechte Schloss 3");
    case Decision:
        return tr("Entscheidung");
    case Comment:
        return tr("Kommentar");
    case Result:
        return tr("Ergebnis");
    case ColumnCount:
        break;
    }
    return QVariant();
}
