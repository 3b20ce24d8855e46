#include "OrvalisPageParser.h"

#include <QStringList>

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
        parseTextArea(decoded);
    } else {
        parseTextArea(text);
    }
    return PageOk;
}

void OrvalisPageParser::parseTextArea(QByteArrayView text) {
    QByteArrayView lastColumnText;
    QStringList columns;
    constexpr qsizetype NotSearched = -2;
    qsizetype knownEnd = NotSearched;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype start = text.indexOf(RowStart, pos);
        if (start < 0) {
            return;
        }
        qsizetype columnsBegin = start + RowStart.size();
        const qsizetype valuesMark = text.indexOf(ValuesStart, columnsBegin);
        if (valuesMark < 0) {
            return; // no further complete row
        }
        // A row cut off before its VALUES: the last row start before the mark is the real one.
        const qsizetype restart =
            text.sliced(columnsBegin, valuesMark - columnsBegin).lastIndexOf(RowStart);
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
        const qsizetype next = values.indexOf(NextRow);
        if (next >= 0) {
            ++m_skipped;
            pos = valuesBegin + next + 1;
            continue;
        }
        pos = end + 1;

        const QByteArrayView columnText = text.sliced(columnsBegin, valuesMark - columnsBegin);
        if (columnText != lastColumnText || columns.isEmpty()) {
            columns = splitColumns(columnText);
            lastColumnText = columnText;
        }
        const QList<QString> fields = splitValues(values);
        if (fields.size() != columns.size()) {
            ++m_skipped;
            continue;
        }
        Row row;
        row.reserve(columns.size());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            row.insert(columns.at(i), fields.at(i));
        }
        m_rows.append(std::move(row));
    }
}

QList<QString> OrvalisPageParser::splitValues(QByteArrayView text) {
    QList<QString> values;
    if (trimmed(text).isEmpty()) {
        return values;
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
            QByteArray literal;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                const qsizetype quote = text.indexOf('\'', j);
                if (quote < 0) {
                    break;
                }
                literal += text.sliced(j, quote - j);
                if (quote + 1 < n && text.at(quote + 1) == '\'') {
                    literal += '\'';
                    j = quote + 2;
                    continue;
                }
                closed = true;
                j = quote + 1;
                break;
            }
            if (closed) {
                values.append(QString::fromUtf8(literal));
                const qsizetype comma = text.indexOf(',', j);
                if (comma < 0) {
                    return values;
                }
                i = comma + 1;
                continue;
            }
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
            values.append(QString::fromUtf8(raw));
        } else if (raw.compare("NULL", Qt::CaseInsensitive) == 0) {
            values.append(QString());
        } else {
            values.append(QString::fromUtf8(raw));
        }
        if (comma < 0) {
            return values;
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
