#include "CsvTableWriter.h"

#include <algorithm>

namespace {

bool isBreak(QChar c) {
    return c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

// A tab or a line break inside a cell would end the cell or the row: it becomes a space. A
// text from a box or the staff directory that a spreadsheet would run as a formula (its first
// character after blanks is "=", "+", "-" or "@") gets a leading apostrophe, so it is shown as
// text.
void CsvTableWriter::appendText(QString &out, QStringView text, bool external) {
    if (external) {
        qsizetype first = 0;
        while (first < text.size() &&
               (text.at(first) == QLatin1Char(' ') || isBreak(text.at(first))))
            ++first;
        if (first < text.size() && QStringView(u"=+-@").contains(text.at(first)))
            out += QLatin1Char('\'');
    }
    const qsizetype start = out.size();
    out += text;
    // Looked for first: most texts hold no break, and replacing would touch every character.
    if (std::any_of(text.cbegin(), text.cend(), isBreak))
        std::replace_if(out.begin() + start, out.end(), isBreak, QLatin1Char(' '));
}

QString CsvTableWriter::toCsv(const QList<InfoTable> &tables) {
    QString text;
    for (const InfoTable &table : tables) {
        for (const QList<InfoCell> &row : table.rows) {
            for (const InfoCell &cell : row) {
                appendText(text, cell.displayText(), cell.type == InfoCell::Text && cell.external);
                text += QLatin1Char('\t');
            }
            text += QLatin1Char('\n');
        }
    }
    return text;
}
