#include "CsvTableWriter.h"

#include <algorithm>

namespace {

bool isBreak(QChar c) {
    return c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Index of the first character after blanks and line breaks.
qsizetype firstShown(QStringView text) {
    qsizetype first = 0;
    while (first < text.size() && (text.at(first) == QLatin1Char(' ') || isBreak(text.at(first))))
        ++first;
    return first;
}

} // namespace

// A tab or a line break inside a cell would end the cell or the row: it becomes a space. A
// text cell that a spreadsheet would run as a formula (its first character after blanks is
// "=", "+", "-" or "@", and something follows) gets a leading apostrophe, so it is shown as
// text. The rule holds for every text cell, whoever wrote the text: names and hosts come from
// boxes and list files, and the console's own texts carry them.
bool CsvTableWriter::looksLikeFormula(QStringView text) {
    const qsizetype first = firstShown(text);
    // A sign alone (the console's "-" for no lock user) is no formula.
    return first + 1 < text.size() && QStringView(u"=+-@").contains(text.at(first));
}

bool CsvTableWriter::decidesGuard(QStringView text) {
    return firstShown(text) + 1 < text.size();
}

void CsvTableWriter::appendText(QString &out, QStringView text, bool cellStart) {
    if (cellStart && looksLikeFormula(text))
        out += QLatin1Char('\'');
    const qsizetype start = out.size();
    out += text;
    // Looked for first: most texts hold no break, and replacing would touch every character.
    if (std::any_of(text.cbegin(), text.cend(), isBreak))
        std::replace_if(out.begin() + start, out.end(), isBreak, QLatin1Char(' '));
}

void CsvTableWriter::appendUtf8(QByteArray &out, QStringView text, bool cellStart) {
    const qsizetype start = out.size();
    out.resize(start + utf8Room(text));
    out.resize(writeUtf8(out.data() + start, text, cellStart) - out.constData());
}

char *CsvTableWriter::writeUtf8(char *out, QStringView text, bool cellStart) {
    if (cellStart && looksLikeFormula(text))
        *out++ = '\'';
    auto *dst = reinterpret_cast<unsigned char *>(out);
    const char16_t *src = text.utf16();
    const char16_t *const end = src + text.size();
    while (src < end) {
        const char32_t c = *src++;
        if (c < 0x80) {
            *dst++ = c == u'\t' || c == u'\r' || c == u'\n' ? ' ' : static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *dst++ = static_cast<unsigned char>(0xc0 | (c >> 6));
            *dst++ = static_cast<unsigned char>(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && src < end && QChar::isLowSurrogate(*src)) {
            const char32_t u = QChar::surrogateToUcs4(char16_t(c), *src++);
            *dst++ = static_cast<unsigned char>(0xf0 | (u >> 18));
            *dst++ = static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3f));
            *dst++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3f));
            *dst++ = static_cast<unsigned char>(0x80 | (u & 0x3f));
        } else if (QChar::isSurrogate(c)) {
            *dst++ = '?'; // a lone surrogate has no UTF-8 form; toUtf8() writes the same
        } else {
            *dst++ = static_cast<unsigned char>(0xe0 | (c >> 12));
            *dst++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3f));
            *dst++ = static_cast<unsigned char>(0x80 | (c & 0x3f));
        }
    }
    return reinterpret_cast<char *>(dst);
}

QString CsvTableWriter::toCsv(const QList<InfoTable> &tables) {
    QString text;
    for (const InfoTable &table : tables) {
        for (const QList<InfoCell> &row : table.rows) {
            for (const InfoCell &cell : row) {
                appendText(text, cell.displayText(),
                           cell.type == InfoCell::Text || cell.type == InfoCell::Html);
                text += QLatin1Char('\t');
            }
            text += QLatin1Char('\n');
        }
    }
    return text;
}
