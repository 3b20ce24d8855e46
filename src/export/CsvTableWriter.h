#pragma once

#include "InfoTable.h"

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
};
