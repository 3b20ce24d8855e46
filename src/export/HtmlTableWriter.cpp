/*
 * Turns InfoTables into HTML fragments. toHtml joins the tableHtml output of each table, tableHtml
 * writes one row element per row with its background colour and header flag, and cellHtml wraps
 * each cell's content in an aligned td and a font tag. The helpers below choose the row colour and
 * convert a cell's content according to its type. No state is kept between calls.
 */
#include "HtmlTableWriter.h"

#include <QCoreApplication>

namespace {

// With alternateRows off, every row takes the table's backgroundColour. Otherwise even rows (0, 2,
// …) get the first fixed colour and odd rows the second, so a header row 0 shares the even colour.
QString rowColour(const InfoTable &table, qsizetype row) {
    if (!table.alternateRows)
        return table.backgroundColour;
    return row % 2 == 0 ? QStringLiteral("#EEEEEE") : QStringLiteral("#DDDDDD");
}

// Number and yes/no cells are built from value. HTML cells pass their text through as markup. Any
// other type value, Text included, is escaped.
QString cellContent(const InfoCell &cell) {
    switch (cell.type) {
    case InfoCell::Number:
        return QString::number(cell.value);
    case InfoCell::Html:
        return cell.text;
    case InfoCell::YesNo:
        return cell.value != 0 ? QCoreApplication::translate("InfoCell", "Ja")
                               : QCoreApplication::translate("InfoCell", "Nein");
    default:
        // Names and texts come from the locks: never let them form markup.
        return cell.text.toHtmlEscaped();
    }
}

} // namespace

QString HtmlTableWriter::cellHtml(const InfoCell &cell, bool bold) {
    QString html;
    switch (cell.align) {
    case InfoCell::AlignCenter:
        html += QStringLiteral("<td align = center>");
        break;
    case InfoCell::AlignRight:
        html += QStringLiteral("<td align = right>");
        break;
    default:
        html += QStringLiteral("<td>");
        break;
    }
    // A colour of two characters or fewer, the empty default included, falls back to BLACK. The
    // colour and size go into the attributes unquoted.
    const QString colour = cell.fontColour.size() > 2 ? cell.fontColour : QStringLiteral("BLACK");
    html += QStringLiteral("<font color=") + colour + QStringLiteral(" size=") +
            QString::number(cell.fontSize) + QStringLiteral(">");
    if (bold)
        html += QStringLiteral("<b>");
    html += cellContent(cell);
    if (bold)
        html += QStringLiteral("</b>");
    html += QStringLiteral("</font></td>");
    return html;
}

QString HtmlTableWriter::tableHtml(const InfoTable &table) {
    QString html = QStringLiteral("<table style='border-style:solid;border-width:") +
                   QString::number(table.borderWidth) + QStringLiteral("px;'");
    if (table.widthPercent > 0)
        html +=
            QStringLiteral(" width=") + QString::number(table.widthPercent) + QStringLiteral("%");
    html += QStringLiteral(">");
    for (qsizetype row = 0; row < table.rows.size(); ++row) {
        html += QStringLiteral("<tr bgcolor='") + rowColour(table, row) + QStringLiteral("'>");
        // Only row 0 is bold, and only when headerRow is set.
        const bool bold = table.headerRow && row == 0;
        for (const InfoCell &cell : table.rows.at(row))
            html += cellHtml(cell, bold);
        html += QStringLiteral("</tr>");
    }
    // Every table ends with an empty paragraph, which separates tables that follow each other in
    // toHtml's output.
    html += QStringLiteral("</table><p/>");
    return html;
}

QString HtmlTableWriter::toHtml(const QList<InfoTable> &tables) {
    QString html;
    for (const InfoTable &table : tables)
        html += tableHtml(table);
    return html;
}
