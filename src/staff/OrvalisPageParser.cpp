#include "OrvalisPageParser.h"

namespace {

constexpr QByteArrayView OpenTag = "<TEXTAREA cols=\"100\" rows=\"10\">";
constexpr QByteArrayView CloseTag = "</TEXTAREA>";
constexpr QByteArrayView RowStart = "INSERT INTO [TABLE] (";
constexpr QByteArrayView ValuesStart = ") VALUES (";
constexpr QByteArrayView NextRow = "\nINSERT INTO [TABLE] (";

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

QByteArrayView trimmed(QByteArrayView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpace(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isSpace(text.at(end - 1))) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

// Position of the row's closing ")" (followed by a line feed, or by CR LF), or -1.
qsizetype rowEnd(QByteArrayView text, qsizetype from) {
    for (qsizetype nl = text.indexOf('\n', from); nl >= 0; nl = text.indexOf('\n', nl + 1)) {
        if (nl > from && text.at(nl - 1) == ')') {
            return nl - 1;
        }
        if (nl > from + 1 && text.at(nl - 1) == '\r' && text.at(nl - 2) == ')') {
            return nl - 2;
        }
    }
    return -1;
}

// First position of `needle` at or after `from`, or -1. Looks for its first byte with memchr
// and compares the rest there: no search table is set up for each call, as indexOf() does for
// a long text.
qsizetype find(QByteArrayView text, QByteArrayView needle, qsizetype from) {
    const char first = needle.front();
    for (qsizetype at = text.indexOf(first, from); at >= 0; at = text.indexOf(first, at + 1)) {
        if (text.sliced(at).startsWith(needle)) {
            return at;
        }
    }
    return -1;
}

QStringList splitColumns(QByteArrayView columns) {
    QStringList names;
    qsizetype from = 0;
    for (;;) {
        const qsizetype comma = columns.indexOf(',', from);
        const qsizetype end = comma < 0 ? columns.size() : comma;
        names.append(QString::fromUtf8(trimmed(columns.sliced(from, end - from))));
        if (comma < 0) {
            return names;
        }
        from = comma + 1;
    }
}

void appendUtf8(QByteArray &out, char32_t cp) {
    const QString text = QString::fromUcs4(&cp, 1);
    out += text.toUtf8();
}

} // namespace

int OrvalisPageParser::parse(QByteArrayView page) {
    m_rows.clear();
    return parse(page, [this](const OrvalisPageRow &view) {
        Row row;
        row.reserve(view.size());
        for (qsizetype i = 0; i < view.size(); ++i) {
            row.insert(view.columns->at(i), QString::fromUtf8(view.value(i)));
        }
        m_rows.append(std::move(row));
    });
}

int OrvalisPageParser::parse(QByteArrayView page, const RowHandler &handler) {
    m_skipped = 0;
    // The page is text: it ends at the first NUL byte.
    const qsizetype nul = page.indexOf('\0');
    if (nul >= 0) {
        page = page.first(nul);
    }
    const qsizetype open = page.indexOf(OpenTag);
    if (open < 0) {
        return NoTextArea;
    }
    const qsizetype begin = open + OpenTag.size();
    const qsizetype close = page.lastIndexOf(CloseTag);
    if (close < begin) {
        return NoTextArea;
    }
    const QByteArrayView text = page.sliced(begin, close - begin);
    if (text.contains('&')) {
        const QByteArray decoded = decodeEntities(text);
        parseTextArea(decoded, handler);
    } else {
        parseTextArea(text, handler);
    }
    return PageOk;
}

void OrvalisPageParser::parseTextArea(QByteArrayView text, const RowHandler &handler) {
    QByteArrayView lastColumnText;
    m_columns.clear();
    m_row.columns = &m_columns;
    constexpr qsizetype NotSearched = -2;
    qsizetype knownEnd = NotSearched;
    qsizetype pos = 0;
    for (;;) {
        // Rows normally follow each other directly.
        const qsizetype start =
            text.sliced(pos).startsWith(RowStart) ? pos : text.indexOf(RowStart, pos);
        if (start < 0) {
            return;
        }
        qsizetype columnsBegin = start + RowStart.size();
        const qsizetype valuesMark = find(text, ValuesStart, columnsBegin);
        if (valuesMark < 0) {
            return; // no further complete row
        }
        // A row cut off before its VALUES: the last row start before the mark is the real one.
        const QByteArrayView columnsToMark = text.sliced(columnsBegin, valuesMark - columnsBegin);
        const qsizetype restart =
            columnsToMark.contains('[') ? columnsToMark.lastIndexOf(RowStart) : -1;
        if (restart >= 0) {
            ++m_skipped;
            columnsBegin += restart + RowStart.size();
        }
        const qsizetype valuesBegin = valuesMark + ValuesStart.size();
        // The first row end after a position is also the first one after any later position
        // before it: truncated rows that share one far row end are not searched again.
        if (knownEnd == NotSearched || (knownEnd >= 0 && knownEnd < valuesBegin)) {
            knownEnd = rowEnd(text, valuesBegin);
        }
        const qsizetype end = knownEnd;
        if (end < 0) {
            return; // the last row is truncated
        }
        const QByteArrayView values = text.sliced(valuesBegin, end - valuesBegin);
        // A row cut off before its end: go on with the row that follows it.
        const qsizetype next = values.contains('\n') ? values.indexOf(NextRow) : -1;
        if (next >= 0) {
            ++m_skipped;
            pos = valuesBegin + next + 1;
            continue;
        }
        pos = end + 1;

        const QByteArrayView columnText = text.sliced(columnsBegin, valuesMark - columnsBegin);
        if (columnText != lastColumnText || m_columns.isEmpty()) {
            m_columns = splitColumns(columnText);
            lastColumnText = columnText;
            ++m_row.columnList;
        }
        splitInto(values, &m_row.values, &m_scratch);
        if (m_row.size() != m_columns.size()) {
            ++m_skipped;
            continue;
        }
        handler(m_row);
    }
}

QList<QString> OrvalisPageParser::splitValues(QByteArrayView text) {
    std::vector<QByteArrayView> views;
    std::string scratch;
    splitInto(text, &views, &scratch);
    QList<QString> values;
    values.reserve(qsizetype(views.size()));
    for (const QByteArrayView view : views) {
        values.append(QString::fromUtf8(view));
    }
    return values;
}

void OrvalisPageParser::splitInto(QByteArrayView text, std::vector<QByteArrayView> *values,
                                  std::string *scratch) {
    values->clear();
    if (trimmed(text).isEmpty()) {
        return;
    }
    // Unquoted literals only ever shrink, so this much room keeps every view into it valid.
    scratch->clear();
    if (scratch->capacity() < size_t(text.size())) {
        scratch->reserve(size_t(text.size()));
    }
    // After the first unterminated quoted value the row is damaged: later quoted values are
    // then read up to the next comma without looking for their end again (keeps the scan linear).
    bool damaged = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && isSpace(text.at(i))) {
            ++i;
        }
        if (i < n && text.at(i) == '\'' && !damaged) {
            // Without doubled quotes the value is a view into the text; with them it is
            // unquoted into the scratch buffer.
            const size_t scratchBegin = scratch->size();
            bool unquoted = false;
            qsizetype j = i + 1;
            qsizetype closing = -1;
            while (j < n) {
                const qsizetype quote = text.indexOf('\'', j);
                if (quote < 0) {
                    break;
                }
                if (quote + 1 < n && text.at(quote + 1) == '\'') {
                    scratch->append(text.data() + j, size_t(quote + 1 - j));
                    unquoted = true;
                    j = quote + 2;
                    continue;
                }
                closing = quote;
                break;
            }
            if (closing >= 0) {
                if (unquoted) {
                    scratch->append(text.data() + j, size_t(closing - j));
                    values->emplace_back(scratch->data() + scratchBegin,
                                         qsizetype(scratch->size() - scratchBegin));
                } else {
                    // Non-null even when empty: '' is an empty text, not NULL.
                    values->emplace_back(text.data() + i + 1, closing - i - 1);
                }
                const qsizetype comma = text.indexOf(',', closing + 1);
                if (comma < 0) {
                    return;
                }
                i = comma + 1;
                continue;
            }
            scratch->resize(scratchBegin);
            damaged = true;
        }
        // An unquoted value (or a damaged quoted one) runs to the next comma.
        const qsizetype comma = text.indexOf(',', i);
        const qsizetype end = comma < 0 ? n : comma;
        QByteArrayView raw = trimmed(text.sliced(i, end - i));
        if (raw.startsWith('\'')) {
            // An unterminated literal: a lone quote reads as an empty value.
            raw = raw.sliced(1);
            if (raw.endsWith('\'')) {
                raw.chop(1);
            }
            values->push_back(raw);
        } else if (raw.compare("NULL", Qt::CaseInsensitive) == 0) {
            values->push_back(QByteArrayView());
        } else {
            values->push_back(raw);
        }
        if (comma < 0) {
            return;
        }
        i = comma + 1;
    }
}

QByteArray OrvalisPageParser::decodeEntities(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype amp = text.indexOf('&', from);
        if (amp < 0) {
            out += text.sliced(from);
            return out;
        }
        out += text.sliced(from, amp - from);
        // Entity names are short; look for the ';' only a few bytes ahead.
        const QByteArrayView ahead =
            text.sliced(amp + 1, qMin<qsizetype>(10, text.size() - amp - 1));
        const qsizetype semi = ahead.indexOf(';');
        const QByteArrayView name = semi < 0 ? QByteArrayView() : ahead.first(semi);
        bool decoded = true;
        if (name == "amp") {
            out += '&';
        } else if (name == "lt") {
            out += '<';
        } else if (name == "gt") {
            out += '>';
        } else if (name == "quot") {
            out += '"';
        } else if (name == "apos") {
            out += '\'';
        } else if (name.size() >= 2 && name.at(0) == '#') {
            const bool hex = name.at(1) == 'x' || name.at(1) == 'X';
            bool ok = false;
            const uint cp = name.sliced(hex ? 2 : 1).toByteArray().toUInt(&ok, hex ? 16 : 10);
            if (ok && cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                appendUtf8(out, char32_t(cp));
            } else {
                decoded = false;
            }
        } else {
            decoded = false;
        }
        if (decoded) {
            from = amp + 1 + semi + 1;
        } else {
            out += '&';
            from = amp + 1;
        }
    }
}
