#pragma once

#include "InfoTable.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The tab-separated form of a list of tables: every cell's text followed by a tab, a line feed
// after every row (header rows included), the tables back to back. Tabs and line breaks inside
// a cell become spaces; a text cell that begins with "=", "+", "-" or "@" (and goes on) is
// written with a leading apostrophe. Only numbers, which the console formats itself, and
// yes/no cells are written bare. Every CSV the console writes goes through these functions.
class CsvTableWriter {
public:
    static QString toCsv(const QList<InfoTable> &tables);
    // Appends one text as the CSV holds it (without the tab after it); `cellStart` when it
    // begins a cell (a text that goes on a cell already begun is not guarded again). For
    // writers that stream their rows.
    static void appendText(QString &out, QStringView text, bool cellStart);
    // The same as UTF-8 bytes, encoded on the way: for writers of large files, which would
    // otherwise hold the text twice and convert it in a second pass.
    static void appendUtf8(QByteArray &out, QStringView text, bool cellStart);
    // The same into a buffer with room for utf8Room(text) bytes; returns the end of what it
    // wrote.
    static char *writeUtf8(char *out, QStringView text, bool cellStart);
    static qsizetype utf8Room(QStringView text) { return 1 + text.size() * 3; }
    // True when a spreadsheet would run `text` as a formula: its first character after blanks
    // and line breaks is "=", "+", "-" or "@", and something follows it.
    static bool looksLikeFormula(QStringView text);
    // True when every text that begins with `text` is guarded or not just as `text` is (it has
    // two characters after its blanks): a cell may then be written in parts.
    static bool decidesGuard(QStringView text);
};
