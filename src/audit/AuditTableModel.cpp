/*
 * Loads audit trail files into a flat, read-only table of entries and formats each entry's fields
 * as column text. read() joins the entries of the files in the given order; it silently passes
 * over files it cannot open and counts lines that do not parse. load() hands the result to
 * setEntries, which resets the model in one step. The static columnTitle and text are also used by
 * AuditFilterModel's export, so the view and the exported table show the same strings. data()
 * serves only the display role.
 */
#include "AuditTableModel.h"

#include "AuditAction.h"

#include <QFile>

AuditTableModel::AuditTableModel(QObject *parent) : QAbstractTableModel(parent) {}

QList<AuditEntry> AuditTableModel::read(const QStringList &files, int *skipped) {
    QList<AuditEntry> entries;
    int unread = 0;
    for (const QString &name : files) {
        QFile file(name);
        // A file that cannot be opened is not counted in `skipped`; only lines that fail to parse
        // are.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Each file is read into memory whole before it is split into lines.
        unread += parse(file.readAll(), entries);
    }
    if (skipped)
        *skipped = unread;
    return entries;
}

// Returns the number of lines that did not parse. A last line without a line feed is still parsed.
int AuditTableModel::parse(const QByteArray &bytes, QList<AuditEntry> &entries) {
    int unread = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line(bytes.constData() + start, end - start);
        if (std::optional<AuditEntry> entry = AuditEntry::fromLine(line))
            entries.append(std::move(*entry));
        else
            ++unread;
        // Start moves past the line feed. For "a\nb\n" (4 bytes) the lines are "a" and "b", then
        // start reaches 4 and the loop ends, so a trailing line feed adds no extra line.
        start = end + 1;
    }
    return unread;
}

void AuditTableModel::setEntries(QList<AuditEntry> entries, int skipped) {
    // A full reset makes attached proxies and views drop every index they hold into the old list.
    beginResetModel();
    m_entries = std::move(entries);
    m_skipped = skipped;
    endResetModel();
}

void AuditTableModel::load(const QStringList &files) {
    int skipped = 0;
    QList<AuditEntry> entries = read(files, &skipped);
    setEntries(std::move(entries), skipped);
}

QString AuditTableModel::columnTitle(int column) {
    switch (column) {
    case Time:
        return tr("Zeit");
    case ConsoleUser:
        return tr("Konsole");
    case OsUser:
        return tr("Benutzer");
    case Action:
        return tr("Aktion");
    case System:
        return tr("System");
    case Server:
        return tr("Servername");
    case PersNumber:
        return tr("Personalnummer");
    case LockUser:
        return tr("Schlossbenutzer");
    case Outcome:
        return tr("Ergebnis");
    case Detail:
        return tr("Details");
    default:
        return QString();
    }
}

QString AuditTableModel::text(const AuditEntry &entry, int column) {
    // Zero means no number and is shown as an empty cell.
    const auto number = [](qint64 value) {
        return value != 0 ? QString::number(value) : QString();
    };
    switch (column) {
    case Time:
        return entry.time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case ConsoleUser:
        // When there is an approver, both numbers are shown, as "12 + 34". In that case a console
        // user of 0 shows as "0", not as an empty cell.
        return entry.approver != 0
                   ? QStringLiteral("%1 + %2").arg(entry.consoleUser).arg(entry.approver)
                   : number(entry.consoleUser);
    case OsUser:
        // The origin program, when one is set, follows the user in parentheses.
        return entry.origin.isEmpty() ? entry.osUser
                                      : QStringLiteral("%1 (%2)").arg(entry.osUser, entry.origin);
    case Action:
        return AuditAction::label(entry.action);
    case System:
        return entry.system;
    case Server:
        return entry.server;
    case PersNumber:
        return number(entry.persNumber);
    case LockUser:
        return number(entry.lockUser);
    case Outcome: {
        const QString label = AuditAction::outcomeLabel(entry.outcome);
        // The code is shown only when it is present and nonzero, for example "label (5)".
        // Otherwise the cell holds the outcome label alone.
        return entry.code && *entry.code != 0
                   ? QStringLiteral("%1 (%2)").arg(label).arg(*entry.code)
                   : label;
    }
    case Detail:
        return entry.detail;
    default:
        return QString();
    }
}

int AuditTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

int AuditTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AuditTableModel::data(const QModelIndex &index, int role) const {
    // Rows past the end and every role other than display give an empty variant.
    if (!index.isValid() || index.row() >= m_entries.size() || role != Qt::DisplayRole)
        return QVariant();
    return text(m_entries.at(index.row()), index.column());
}

QVariant AuditTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return columnTitle(section);
}
