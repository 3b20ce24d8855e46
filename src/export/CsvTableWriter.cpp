#include "CsvTableWriter.h"

#include <algorithm>

namespace {

// A tab or a line break inside a cell would end the cell or the row: it becomes a space. A
// text from a box or the staff directory that a spreadsheet would run as a formula (its first
// character after blanks is "=", "+", "-" or "@") gets a leading apostrophe, so it is shown as
// text.
QString csvText(const InfoCell &cell) {
    QString text = cell.displayText();
    const auto breaks = [](QChar c) {
        return c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    // Looked for first: replacing in place would copy every shared text (a fleet's report has
    // millions of cells, almost none with a break).
    if (std::any_of(text.cbegin(), text.cend(), breaks))
        std::replace_if(text.begin(), text.end(), breaks, QLatin1Char(' '));
    const qsizetype first = [&text] {
        qsizetype i = 0;
        while (i < text.size() && text.at(i) == QLatin1Char(' '))
            ++i;
        return i;
    }();
    if (cell.type == InfoCell::Text && cell.external && first < text.size() &&
        QStringView(u"=+-@").contains(text.at(first)))
        text.prepend(QLatin1Char('\''));
    return text;
}

} // namespace

QString CsvTableWriter::toCsv(const QList<InfoTable> &tables) {
    QString text;
    for (const InfoTable &table : tables) {
        for (const QList<InfoCell> &row : table.rows) {
            for (const InfoCell &cell : row) {
                text += csvText(cell);
                text += QLatin1Char('\t');
            }
            text += QLatin1Char('\n');
        }
    }
    return text;
}
