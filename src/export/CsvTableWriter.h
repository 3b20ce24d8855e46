#pragma once

#include "InfoTable.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The tab-separated form of a list of tables: every cell's text followed by a tab, a line feed
// after every row (header rows included), the tables back to back. Tabs and line breaks inside
// a cell become spaces; a text from a box or the staff directory that begins with "=", "+",
// "-" or "@" is written with a leading apostrophe.
class CsvTableWriter {
public:
    static QString toCsv(const QList<InfoTable> &tables);
    // Appends one cell's text as the CSV holds it (without the tab after it); `external` for a
    // text cell from a box or the staff directory. For writers that stream their rows.
    static void appendText(QString &out, QStringView text, bool external);
    // The same as UTF-8 bytes, encoded on the way: for writers of large files, which would
    // otherwise hold the text twice and convert it in a second pass.
    static void appendUtf8(QByteArray &out, QStringView text, bool external);
    // The same into a buffer with room for utf8Room(text) bytes; returns the end of what it
    // wrote.
    static char *writeUtf8(char *out, QStringView text, bool external);
    static qsizetype utf8Room(QStringView text) { return 1 + text.size() * 3; }
    // True when a spreadsheet would run `text` as a formula: its first character after blanks
    // and line breaks is "=", "+", "-" or "@".
    static bool looksLikeFormula(QStringView text);
};
