/*
 * Writes the desired-state file as semicolon-separated UTF-8 text with CRLF line ends. It is a
 * header line, then per system one row per active lock user that has a personnel number: names,
 * title, host and rights. Rights are written as lock:right pairs in the same normalised form that
 * DesiredStateApply compares. Rows without a personnel number, and repeats of a personnel number
 * within one system, are counted instead of written.
 */
#include "DesiredStateFile.h"

#include "export/CsvTableWriter.h"
#include "locks/LockListFile.h"

#include <QSet>

#include <algorithm>

namespace {

// Rights a file can name: 1 to 99 on locks 1 to 3.
constexpr int firstRight = 1;
constexpr int lastRight = 99;
constexpr int lockCount = 3;

} // namespace

QString DesiredStateFile::field(QStringView text) {
    // A formula-looking value gets a leading apostrophe before quoting is decided. Example: He
    // said "hi" becomes "He said ""hi""" with its quotes doubled and the whole value quoted.
    QString value = CsvTableWriter::looksLikeFormula(text) ? QLatin1Char('\'') + text.toString()
                                                           : text.toString();
    const bool quote = value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"')) ||
                       value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'));
    if (!quote)
        return value;
    value.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QList<int> DesiredStateFile::nameableRights(QList<int> rights) {
    // Example: [5, 0, 5, 120, 2] becomes [2, 5].
    rights.removeIf([](int right) { return right < firstRight || right > lastRight; });
    std::sort(rights.begin(), rights.end());
    rights.erase(std::unique(rights.begin(), rights.end()), rights.end());
    return rights;
}

QString DesiredStateFile::rightsText(const LockMember &member) {
    QStringList pairs;
    for (int lock = 1; lock <= lockCount; ++lock) {
        // Locks are numbered from 1 in the text, while rights is indexed from 0. Example: lock 1
        // holds [3] and lock 3 holds [2, 1], giving "1:3 3:1 3:2".
        for (const int right : nameableRights(member.rights[static_cast<size_t>(lock - 1)]))
            pairs.append(QStringLiteral("%1:%2").arg(lock).arg(right));
    }
    return pairs.join(QLatin1Char(' '));
}

DesiredStateFile::Snapshot DesiredStateFile::snapshot(const QList<ExportLockSnapshot> &systems) {
    Snapshot result;
    QString text = QString::fromUtf8(header) + QLatin1String("\r\n");
    for (const ExportLockSnapshot &system : systems) {
        if (!system.members)
            continue;
        const QString host =
            field(LockListFile::hostSpec(system.status.login.host, system.status.login.port));
        QList<LockMember> members = *system.members;
        // The stable sort keeps table order among equal numbers, so for a repeated person the row
        // with the lowest lock user number is the one written.
        std::stable_sort(
            members.begin(), members.end(),
            [](const LockMember &a, const LockMember &b) { return a.lockUser < b.lockUser; });
        // written is kept per system, so the same person may appear once for each system.
        QSet<qint64> written;
        for (const LockMember &member : std::as_const(members)) {
            if (!member.active)
                continue;
            if (member.persNumber <= 0) {
                ++result.withoutPersNumber;
                continue;
            }
            if (written.contains(member.persNumber)) {
                ++result.duplicates;
                continue;
            }
            written.insert(member.persNumber);
            // The two empty fields before the line end come from the trailing ";;".
            text += QString::number(member.persNumber) + QLatin1Char(';') + field(member.lastName) +
                    QLatin1Char(';') + field(member.firstName) + QLatin1Char(';') +
                    field(member.title) + QLatin1Char(';') + host + QLatin1Char(';') +
                    rightsText(member) + QLatin1String(";;\r\n");
            ++result.rows;
        }
    }
    result.bytes = text.toUtf8();
    return result;
}
