/*
 * Reads a desired-state file into DesiredStateRows, stopping at the first error. The bytes are
 * decoded as UTF-8, records splits the text into fields with line numbers, the first record must
 * be the header, and each later record is checked column by column, its systems resolved against
 * the known host:ports and server names. Every failure goes through fail, which empties the rows
 * and names line and column, so a caller gets all rows or none. A person may be named only once
 * per system, a "*" row counting for every known system.
 */
#include "DesiredStateReader.h"

#include "DesiredStateFile.h"
#include "export/CsvTableWriter.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace {

// The eight columns of DesiredStateFile::header; a record with more or fewer fields is rejected.
constexpr int columnCount = 8;
constexpr int lockCount = 3;
// The same range nameableRights keeps, so every right a row can hold survives the plan's
// normalisation.
constexpr int firstRight = 1;
constexpr int lastRight = 99;

// Numbered from 1 as error messages show them; a record's field is fields[column - 1], and
// columnName uses the same numbering.
enum Column : int {
    PersNumber = 1,
    LastName,
    FirstName,
    Title,
    Systems,
    Rights,
    ValidFrom,
    ValidTo,
};

// line is where the record starts; a quoted field with a line break makes the record span more
// lines.
struct Record {
    int line = 0;
    QStringList fields;
};

struct Failure {
    int line = 0;
    // 0 means the line as a whole; read then leaves the column out of its message.
    int column = 0;
    QString message;
};

// Splits the text into records of fields: ";" between fields, a line break between records,
// double quotes around a field that holds either (a quote inside doubled). Comment lines ("#"
// first) and empty lines are left out.
std::optional<Failure> records(const QString &text, QList<Record> *out) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Counts physical lines, those inside quoted fields included, so records and errors carry the
    // line an editor shows.
    int line = 1;
    while (i < n) {
        // A line break right here: an empty line.
        if (text[i] == QLatin1Char('\n') ||
            (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))) {
            i += text[i] == QLatin1Char('\r') ? 2 : 1;
            ++line;
            continue;
        }
        // Only a "#" as the first character of a record starts a comment; the scan stops at its
        // "\n", which the next pass counts as an empty line. A "#" later in a record is ordinary
        // text.
        if (text[i] == QLatin1Char('#')) {
            while (i < n && text[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        Record record;
        record.line = line;
        QString field;
        for (;;) {
            if (i < n && text[i] == QLatin1Char('"')) {
                ++i;
                for (;;) {
                    // Text ending inside quotes is reported at the record's first line; the column
                    // is the number of fields read so far plus one.
                    if (i >= n) {
                        return Failure{record.line, int(record.fields.size()) + 1,
                                       DesiredStateReader::tr("Das Anführungszeichen wird nicht "
                                                              "geschlossen.")};
                    }
                    if (text[i] == QLatin1Char('"')) {
                        // A doubled quote inside quotes stands for one quote; a single one closes
                        // the field.
                        if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                            field += QLatin1Char('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // Keeps the line count right for the records and errors after a quoted line
                    // break.
                    if (text[i] == QLatin1Char('\n'))
                        ++line;
                    field += text[i++];
                }
                // After the closing quote only ";", a line break or the end may follow: "a"b is
                // rejected.
                if (i < n && text[i] != QLatin1Char(';') && text[i] != QLatin1Char('\n') &&
                    !(text[i] == QLatin1Char('\r') && i + 1 < n &&
                      text[i + 1] == QLatin1Char('\n'))) {
                    return Failure{line, int(record.fields.size()) + 1,
                                   DesiredStateReader::tr("Nach dem schließenden "
                                                          "Anführungszeichen folgt Text.")};
                }
            } else {
                while (i < n && text[i] != QLatin1Char(';') && text[i] != QLatin1Char('\n') &&
                       !(text[i] == QLatin1Char('\r') && i + 1 < n &&
                         text[i + 1] == QLatin1Char('\n'))) {
                    // A quote in an unquoted field, even after leading spaces, is rejected rather
                    // than taken as text.
                    if (text[i] == QLatin1Char('"')) {
                        return Failure{line, int(record.fields.size()) + 1,
                                       DesiredStateReader::tr("Ein Anführungszeichen mitten im "
                                                              "Feld (ein Feld mit \";\" oder "
                                                              "\"\"\" steht ganz in "
                                                              "Anführungszeichen).")};
                    }
                    field += text[i++];
                }
            }
            // An empty field between two ";" is kept, so a line ending in ";" has one field more
            // and fails the count check in read.
            record.fields.append(field);
            field.clear();
            if (i < n && text[i] == QLatin1Char(';')) {
                ++i;
                continue;
            }
            break;
        }
        // Steps over the line break: two characters for "\r\n", one for "\n"; at the end of the
        // text there is none.
        if (i < n)
            i += text[i] == QLatin1Char('\r') ? 2 : 1;
        ++line;
        out->append(record);
    }
    return std::nullopt;
}

// A text field as written: the console's formula guard taken off again.
QString textField(const QString &field) {
    // The apostrophe goes only when the rest is something looksLikeFormula accepts, so any other
    // text starting with an apostrophe keeps it.
    if (field.startsWith(QLatin1Char('\'')) &&
        CsvTableWriter::looksLikeFormula(QStringView(field).mid(1)))
        return field.mid(1);
    return field;
}

QString columnName(int column) {
    static const QStringList names =
        QString::fromUtf8(DesiredStateFile::header).split(QLatin1Char(';'));
    // value gives an empty name for a column outside 1 to 8.
    return names.value(column - 1);
}

} // namespace

QString DesiredStateReader::hostPort(const QString &hostSpec) {
    // A spec without ":" gets the default port: "lock1" becomes "lock1:443", "lock1:8443" stays.
    return hostSpec.contains(QLatin1Char(':')) ? hostSpec : hostSpec + QLatin1String(":443");
}

std::optional<QDate> DesiredStateReader::date(const QString &text) {
    const QString t = text.trimmed();
    // An empty field gives a null date, meaning no bound, which read keeps apart from nullopt, the
    // error.
    if (t.isEmpty())
        return QDate();
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression german(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{4}$"));
    QDate day;
    // The patterns check only the shape; fromString then rejects days that do not exist, such as a
    // 30th of February, leaving day invalid.
    if (iso.match(t).hasMatch())
        day = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    else if (german.match(t).hasMatch())
        day = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
    if (!day.isValid())
        return std::nullopt;
    return day;
}

DesiredStateReader::Result DesiredStateReader::read(const QByteArray &bytes,
                                                    const QStringList &hostPorts,
                                                    const QHash<QString, QString> &serverNames) {
    Result result;
    // Clears the rows so a failed read hands back none, and returns the result so each check can
    // end read in one statement.
    const auto fail = [&result](int line, int column, const QString &message) {
        result.rows.clear();
        result.errorLine = line;
        result.errorColumn = column;
        result.error = column > 0 ? tr("Zeile %1, Spalte %2 (%3): %4")
                                        .arg(line)
                                        .arg(column)
                                        .arg(columnName(column), message)
                                  : tr("Zeile %1: %2").arg(line).arg(message);
        return result;
    };

    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // A byte sequence that is not UTF-8 fails the whole file before any record is split.
    if (decoder.hasError())
        return fail(1, 0, tr("Die Datei ist kein UTF-8-Text."));
    // A byte order mark is dropped so the header comparison sees the first column name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<Record> list;
    if (const std::optional<Failure> failure = records(text, &list))
        return fail(failure->line, failure->column, failure->message);
    // The first record that is not a comment or empty must be the header exactly, its fields
    // joined with ";"; a different spelling, case or extra space fails.
    if (list.isEmpty() ||
        list.first().fields.join(QLatin1Char(';')) != QString::fromUtf8(DesiredStateFile::header))
        return fail(list.isEmpty() ? 1 : list.first().line, 0,
                    tr("Die Kopfzeile muss \"%1\" lauten.")
                        .arg(QString::fromUtf8(DesiredStateFile::header)));

    const QSet<QString> known(hostPorts.begin(), hostPorts.end());
    // Who is named for which system, and where: (host:port, personnel number) → line.
    QHash<QPair<QString, qint64>, int> named;
    for (qsizetype r = 1; r < list.size(); ++r) {
        const Record &record = list[r];
        if (record.fields.size() != columnCount)
            return fail(
                record.line, 0,
                tr("Die Zeile hat %1 Felder statt %2.").arg(record.fields.size()).arg(columnCount));
        const QStringList &f = record.fields;
        DesiredStateRow row;
        row.line = record.line;

        bool ok = false;
        // Trimmed and read in base 10; "0", "-3" and "12a" are all rejected.
        row.persNumber = f[PersNumber - 1].trimmed().toLongLong(&ok, 10);
        if (!ok || row.persNumber <= 0)
            return fail(
                record.line, PersNumber,
                tr("\"%1\" ist keine Personalnummer (eine Zahl ab 1).").arg(f[PersNumber - 1]));
        row.lastName = textField(f[LastName - 1]);
        row.firstName = textField(f[FirstName - 1]);
        row.title = textField(f[Title - 1]);

        const QString systems = textField(f[Systems - 1]).trimmed();
        // Only "*" alone means every system; inside a list it would be looked up as a name and
        // fail.
        if (systems == QLatin1String("*")) {
            row.everySystem = true;
        } else {
            // Each "|" part is tried as a host spec first and, when that host:port is unknown, as
            // a server name; an empty part, as in "a||b" or a trailing "|", fails, and one system
            // named twice is kept once.
            for (const QString &part : systems.split(QLatin1Char('|'))) {
                const QString named = part.trimmed();
                if (named.isEmpty())
                    return fail(record.line, Systems, tr("Kein Schloss genannt."));
                QString system = hostPort(named);
                if (!known.contains(system))
                    system = serverNames.value(named);
                if (system.isEmpty())
                    return fail(record.line, Systems,
                                tr("Das Schloss \"%1\" ist nicht in der Schlossliste.").arg(named));
                if (!row.systems.contains(system))
                    row.systems.append(system);
            }
        }

        // The rights column is not passed through textField; "Vorlage" takes the standard rights,
        // and an empty field leaves every lock without rights.
        const QString rights = f[Rights - 1].trimmed();
        if (rights == QLatin1String("Vorlage")) {
            row.templateRights = true;
        } else if (!rights.isEmpty()) {
            static const QRegularExpression space(QStringLiteral("\\s+"));
            for (const QString &pair : rights.split(space, Qt::SkipEmptyParts)) {
                const QStringList parts = pair.split(QLatin1Char(':'));
                bool lockOk = false;
                bool rightOk = false;
                const int lock = parts.value(0).toInt(&lockOk);
                const int right = parts.value(1).toInt(&rightOk);
                // A pair must split into exactly two numbers in range: "1:2:3", "4:1" and "1:100"
                // all fail.
                if (parts.size() != 2 || !lockOk || !rightOk || lock < 1 || lock > lockCount ||
                    right < firstRight || right > lastRight)
                    return fail(record.line, Rights,
                                tr("\"%1\" ist kein Recht (Schloss:Recht, Schloss 1 bis 3, Recht "
                                   "1 bis 99, oder \"Vorlage\").")
                                    .arg(pair));
                QList<int> &list = row.rights[size_t(lock - 1)];
                // Duplicates are dropped and each lock sorted below: "2:10 1:3 1:3 1:2" gives lock
                // 1 {2, 3} and lock 2 {10}.
                if (!list.contains(right))
                    list.append(right);
            }
            for (QList<int> &list : row.rights)
                std::sort(list.begin(), list.end());
        }

        const std::optional<QDate> from = date(f[ValidFrom - 1]);
        if (!from)
            return fail(
                record.line, ValidFrom,
                tr("\"%1\" ist kein Datum (JJJJ-MM-TT oder TT.MM.JJJJ).").arg(f[ValidFrom - 1]));
        const std::optional<QDate> to = date(f[ValidTo - 1]);
        if (!to)
            return fail(
                record.line, ValidTo,
                tr("\"%1\" ist kein Datum (JJJJ-MM-TT oder TT.MM.JJJJ).").arg(f[ValidTo - 1]));
        row.validFrom = *from;
        row.validTo = *to;
        // Checked only when both ends are set; an equal start and end passes.
        if (!row.validFrom.isNull() && !row.validTo.isNull() && row.validTo < row.validFrom)
            return fail(record.line, ValidTo, tr("Das Ende liegt vor dem Anfang."));

        // A "*" row claims every known system. The check ignores validity dates, so two rows for
        // one person and system fail even when their periods do not overlap.
        for (const QString &system : row.everySystem ? hostPorts : row.systems) {
            const auto key = qMakePair(system, row.persNumber);
            if (const auto seen = named.constFind(key); seen != named.constEnd())
                return fail(record.line, Systems,
                            tr("Die Person %1 steht für das Schloss %2 schon in Zeile %3.")
                                .arg(row.persNumber)
                                .arg(system)
                                .arg(*seen));
            named.insert(key, record.line);
        }
        result.rows.append(row);
    }
    return result;
}
