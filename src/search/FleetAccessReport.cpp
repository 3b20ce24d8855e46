#include "FleetAccessReport.h"

#include "AccessOverview.h"
#include "export/CsvTableWriter.h"
#include "export/MemberTable.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <charconv>

namespace {

constexpr int maxLocks = 3;
constexpr qsizetype flushAt = 1 << 19; // characters of CSV text held before they are written

void appendNumber(QString &out, qint64 value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out += QLatin1StringView(digits, end - digits);
}

// The rights summaries of one lock by the rights they name: a fleet's lock users share a few
// dozen combinations, so each summary is made once.
class SummaryCache {
public:
    const QString &summary(const LockMember &member, int lock) {
        static constexpr int ids[] = {1, 2, 3, 5, 7, 8, 9, 10};
        const QList<int> &rights = member.rights[static_cast<size_t>(lock - 1)];
        unsigned mask = 0;
        for (unsigned bit = 0; bit < std::size(ids); ++bit) {
            if (rights.contains(ids[bit]))
                mask |= 1u << bit;
        }
        const size_t slot = size_t(lock - 1) * 256 + mask;
        if (!m_made[slot]) {
            m_texts[slot] = MemberTable::rightsSummary(member, lock);
            m_made[slot] = true;
        }
        return m_texts[slot];
    }

private:
    std::array<QString, maxLocks * 256> m_texts;
    std::array<bool, maxLocks * 256> m_made{};
};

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

qint64 FleetAccessReport::writeCsv(QIODevice &device, const QList<ExportLockSnapshot> &systems) {
    QString text;
    text.reserve(flushAt + 4096);
    const auto flush = [&] {
        const QByteArray bytes = text.toUtf8();
        text.clear();
        return device.write(bytes) == bytes.size();
    };
    for (const InfoCell &cell : header()) {
        CsvTableWriter::appendText(text, cell.text, false);
        text += QLatin1Char('\t');
    }
    text += QLatin1Char('\n');

    const QString yes = InfoCell::yesNoCell(1).displayText();
    const QString no = InfoCell::yesNoCell(0).displayText();
    const QString comma = QStringLiteral(", ");
    SummaryCache summaries;
    qint64 rows = 0;
    for (const ExportLockSnapshot &system : systems) {
        if (!system.status.ready || !system.members)
            continue;
        QString name;
        CsvTableWriter::appendText(name, AccessOverview::systemName(system.status), true);
        const int locks = std::clamp(system.status.numberOfLocks, 0, maxLocks);
        for (const LockMember &member : *system.members) {
            appendNumber(text, member.persNumber);
            text += QLatin1Char('\t');
            // "Last, First" as one cell; the formula guard looks at its first character after
            // blanks, which lies in the last name unless that is blank (then joined first).
            if (member.firstName.isEmpty()) {
                CsvTableWriter::appendText(text, member.lastName, true);
            } else if (std::any_of(member.lastName.cbegin(), member.lastName.cend(), [](QChar c) {
                           return c != QLatin1Char(' ') && c != QLatin1Char('\t') &&
                                  c != QLatin1Char('\r') && c != QLatin1Char('\n');
                       })) {
                CsvTableWriter::appendText(text, member.lastName, true);
                CsvTableWriter::appendText(text, comma, false);
                CsvTableWriter::appendText(text, member.firstName, false);
            } else {
                CsvTableWriter::appendText(text, member.lastName + comma + member.firstName, true);
            }
            text += QLatin1Char('\t');
            text += name;
            text += QLatin1Char('\t');
            appendNumber(text, member.lockUser);
            text += QLatin1Char('\t');
            for (int lock = 1; lock <= maxLocks; ++lock) {
                if (lock <= locks)
                    CsvTableWriter::appendText(text, summaries.summary(member, lock), false);
                text += QLatin1Char('\t');
            }
            text += member.active != 0 ? yes : no;
            text += QLatin1Char('\t');
            text += QLatin1Char('\n');
            ++rows;
            if (text.size() >= flushAt && !flush())
                return -1;
        }
    }
    return flush() ? rows : -1;
}
