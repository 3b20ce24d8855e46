#pragma once

#include "InfoTable.h"

#include <QList>
#include <QString>

// The HTML form of a list of tables: one <table> per table, no document head or body around
// them. Text cells are escaped; HTML cells go in unchanged.
class HtmlTableWriter {
public:
    static QString toHtml(const QList<InfoTable> &tables);
    static QString tableHtml(const InfoTable &table);
    // One cell; `bold` for the cells of a header row.
    static QString cellHtml(const InfoCell &cell, bool bold);
};
