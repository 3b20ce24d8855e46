#pragma once

#include "InfoCell.h"

#include <QList>
#include <QString>

// A small typed table, shown in the detail pane and written into every export. Rows may have
// different numbers of cells.
struct InfoTable {
    QList<QList<InfoCell>> rows;
    bool headerRow = false;     // the first row holds the column titles
    bool alternateRows = false; // alternating row backgrounds in HTML
    int borderWidth = 0;        // HTML border width in pixels
    int widthPercent = 0;       // HTML table width; 0 or less: none
    QString backgroundColour;   // HTML row background when rows do not alternate

    void appendRow(const QList<InfoCell> &row) { rows.append(row); }
    // Plain text of a cell; empty when the row or column does not exist.
    QString cellText(int row, int column) const;
};
