#include "FleetAccessReport.h"

#include "AccessOverview.h"
#include "export/CsvTableWriter.h"
#include "export/MemberTable.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace {

constexpr int maxLocks = 3;
constexpr qsizetype flushAt = 1 << 19; // bytes of CSV held before they are written
constexpr qsizetype prefetchAhead = 8; // members whose names are fetched ahead of their row

// The rights summaries of one lock by the rights they name, as CSV bytes: a fleet's lock users
// share a few dozen combinations, so each summary is made once. Members read from a box share
// their lists of equal rights, so a list seen just before is known without reading it again.
class SummaryCache {
public:
    const QByteArray &summary(const LockMember &member, int lock) {
        static constexpr int ids[] = {1, 2, 3, 5, 7, 8, 9, 10};
        const QList<int> &rights = member.rights[static_cast<size_t>(lock - 1)];
        Last &last = m_last[size_t(lock - 1)];
        if (last.text && last.data == rights.constData() && last.size == rights.size())
            return *last.text;
        unsigned mask = 0;
        for (unsigned bit = 0; bit < std::size(ids); ++bit) {
            if (rights.contains(ids[bit]))
                mask |= 1u << bit;
        }
        const size_t slot = size_t(lock - 1) * 256 + mask;
        if (!m_made[slot]) {
            CsvTableWriter::appendUtf8(m_texts[slot], MemberTable::rightsSummary(member, lock),
                                       true);
            m_made[slot] = true;
        }
        // The lists stay unchanged while a report is written: the same data is the same list.
        last = {rights.constData(), rights.size(), &m_texts[slot]};
        return m_texts[slot];
    }

private:
    struct Last {
        const int *data = nullptr;
        qsizetype size = 0;
        const QByteArray *text = nullptr;
    };
    std::array<Last, maxLocks> m_last;
    std::array<QByteArray, maxLocks * 256> m_texts;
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
        const InfoCell name = InfoCell::textCell(AccessOverview::systemName(system.status));
        const int locks = std::clamp(system.status.numberOfLocks, 0, maxLocks);
        for (const LockMember &member : *system.members) {
            QList<InfoCell> row;
            row.reserve(8);
            row << InfoCell::numberCell(member.persNumber, InfoCell::AlignDefault)
                << InfoCell::textCell(member.firstName.isEmpty()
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
    // Encoded straight into UTF-8 bytes in one block that is written whenever it is nearly
    // full: the report of a large fleet is tens of megabytes, which as text and then as bytes
    // would be held and walked twice. Each row is given the room it can take at most first.
    QByteArray block(flushAt, Qt::Uninitialized);
    char *start = block.data();
    char *at = start;
    const auto flush = [&] {
        const qint64 size = at - start;
        at = start;
        return device.write(start, size) == size;
    };
    const auto put = [&at](const QByteArray &bytes) {
        std::memcpy(at, bytes.constData(), size_t(bytes.size()));
        at += bytes.size();
    };
    const auto putNumber = [&at](qint64 value) {
        at = std::to_chars(at, at + 24, value).ptr;
        *at++ = '\t';
    };
    QString head;
    for (const InfoCell &cell : header()) {
        CsvTableWriter::appendText(head, cell.text, true);
        head += QLatin1Char('\t');
    }
    head += QLatin1Char('\n');
    if (!device.write(head.toUtf8()))
        return -1;

    const QByteArray yes = InfoCell::yesNoCell(1).displayText().toUtf8() + "\t\n";
    const QByteArray no = InfoCell::yesNoCell(0).displayText().toUtf8() + "\t\n";
    const QString comma = QStringLiteral(", ");
    SummaryCache summaries;
    qint64 rows = 0;
    for (const ExportLockSnapshot &system : systems) {
        if (!system.status.ready || !system.members)
            continue;
        QByteArray name;
        CsvTableWriter::appendUtf8(name, AccessOverview::systemName(system.status), true);
        name += '\t';
        const int locks = std::clamp(system.status.numberOfLocks, 0, maxLocks);
        const QList<LockMember> &members = *system.members;
        for (qsizetype i = 0; i < members.size(); ++i) {
            const LockMember &member = members.at(i);
            // The names lie elsewhere on the heap: fetched ahead, they are in the cache when
            // their row is written (the rows are written faster than memory answers).
            if (i + prefetchAhead < members.size()) {
                const LockMember &ahead = members.at(i + prefetchAhead);
                __builtin_prefetch(ahead.lastName.constData());
                __builtin_prefetch(ahead.firstName.constData());
            }
            const QByteArray *rights[maxLocks] = {};
            qsizetype room = 2 * 25 + name.size() + std::max(yes.size(), no.size()) + maxLocks +
                             CsvTableWriter::utf8Room(member.lastName) +
                             CsvTableWriter::utf8Room(comma) +
                             CsvTableWriter::utf8Room(member.firstName);
            for (int lock = 1; lock <= locks; ++lock) {
                rights[lock - 1] = &summaries.summary(member, lock);
                room += rights[lock - 1]->size();
            }
            if (room > block.size() - (at - start)) {
                if (!flush())
                    return -1;
                if (room > block.size()) { // a row longer than the block: names from a box
                    block.resize(room);
                    start = at = block.data();
                }
            }
            putNumber(member.persNumber);
            // "Last, First" as one cell; the formula guard looks at its first two characters
            // after blanks, which lie in the last name unless it is that short (then joined
            // first).
            if (member.firstName.isEmpty()) {
                at = CsvTableWriter::writeUtf8(at, member.lastName, true);
            } else if (CsvTableWriter::decidesGuard(member.lastName)) {
                at = CsvTableWriter::writeUtf8(at, member.lastName, true);
                at = CsvTableWriter::writeUtf8(at, comma, false);
                at = CsvTableWriter::writeUtf8(at, member.firstName, false);
            } else {
                at =
                    CsvTableWriter::writeUtf8(at, member.lastName + comma + member.firstName, true);
            }
            *at++ = '\t';
            put(name);
            putNumber(member.lockUser);
            for (const QByteArray *summary : rights) {
                if (summary)
                    put(*summary);
                *at++ = '\t';
            }
            put(member.active != 0 ? yes : no);
            ++rows;
        }
    }
    return flush() ? rows : -1;
}
