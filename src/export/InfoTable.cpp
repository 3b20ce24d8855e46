/*
 * Looks up a cell's plain text with bounds checks on both indices, row by row, since rows may
 * differ in length.
 */
#include "InfoTable.h"

QString InfoTable::cellText(int row, int column) const {
    if (row < 0 || row >= rows.size())
        return QString();
    const QList<InfoCell> &cells = rows.at(row);
    if (column < 0 || column >= cells.size())
        return QString();
    return cells.at(column).displayText();
}
