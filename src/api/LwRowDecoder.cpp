/*
 * Turns a GETROWS fragment into rows of column texts. It tries the PlainRows direct scan first and
 * falls back to QXmlStreamReader over the fragment wrapped in a data root. The scan reads row
 * tags, then column tags each holding text, and gives up on anything else. The reader counts
 * element depth instead: rows are the elements at depth 2 and columns those at depth 3, whatever
 * their tags.
 */
#include "LwRowDecoder.h"

#include "LwXmlText.h"

#include <QXmlStreamReader>

namespace {

// A cursor over the fragment for the direct scan; see LwReplyDocument's scan of the reply.
class PlainRows : public LwXmlText::Cursor<char16_t> {
public:
    // QChar holds one UTF-16 code unit, so the string's buffer is read directly as char16_t.
    explicit PlainRows(const QString &fragment)
        : Cursor(reinterpret_cast<const char16_t *>(fragment.constData()),
                 reinterpret_cast<const char16_t *>(fragment.constData()) + fragment.size()) {}

    // Reads every row; false (and `rows` unusable) when the fragment is not of the plain form.
    bool read(QList<QStringList> *rows) {
        for (;;) {
            skipSpace();
            if (atEnd())
                return true;
            View row;
            if (!startTag(&row))
                return false;
            QStringList columns;
            for (;;) {
                skipSpace();
                // A closing tag here ends the row and must name the row's own tag, so
                // "<r><c>x</c></q>" is refused.
                if (skip(u"</")) {
                    if (name() != row || !skip(u">"))
                        return false;
                    break;
                }
                View column;
                QString text;
                if (!startTag(&column) || !readText(&text) || !skip(u"</") || name() != column ||
                    !skip(u">"))
                    return false;
                columns.append(std::move(text));
            }
            rows->append(std::move(columns));
        }
    }

private:
    bool startTag(View *tag) {
        if (!skip(u"<"))
            return false;
        *tag = name();
        return !tag->empty() && skip(u">");
    }

    // Text up to the next '<' with the predefined references decoded. Refused as in the reply's
    // scan: character references, ']', carriage returns, other control characters, surrogates
    // (even paired ones, which a lock's names never need), and the characters XML does not
    // allow.
    bool readText(QString *out) {
        const char16_t *from = m_at;
        bool references = false;
        while (m_at != m_end && *m_at != u'<') {
            const char16_t c = *m_at;
            if ((c < 0x20 && c != u'\t' && c != u'\n') || c == 0x7f || c == u']' ||
                (c >= 0xd800 && c <= 0xdfff) || c >= 0xfffd)
                return false;
            references = references || c == u'&';
            ++m_at;
        }
        // Text that reaches the end with no '<' after it has no closing tag, so the fragment is
        // not of the plain form.
        if (m_at == m_end)
            return false;
        // Without a '&' there is nothing to decode, and the text is copied as it stands.
        if (!references) {
            *out = QStringView(from, m_at - from).toString();
            return true;
        }
        out->reserve(m_at - from);
        for (const char16_t *at = from; at != m_at;) {
            if (*at != u'&') {
                out->append(QChar(*at++));
                continue;
            }
            std::ptrdiff_t length = 0;
            const char character = LwXmlText::reference(at, m_at, &length);
            // A result of 0 ends the scan as not plain, leaving the fragment to the XML reader.
            if (character == 0)
                return false;
            out->append(QLatin1Char(character));
            at += length;
        }
        return true;
    }
};

} // namespace

QList<QStringList> LwRowDecoder::decode(const QString &fragment, bool *ok) {
    QList<QStringList> rows;
    // A failed scan may leave some rows in `rows`; they are dropped, because readByXmlReader
    // builds its own list.
    if (PlainRows(fragment).read(&rows)) {
        if (ok)
            *ok = true;
        return rows;
    }
    return readByXmlReader(fragment, ok);
}

QList<QStringList> LwRowDecoder::readByXmlReader(const QString &fragment, bool *ok) {
    QList<QStringList> rows;
    QXmlStreamReader xml(QStringLiteral("<data>") + fragment + QStringLiteral("</data>"));
    xml.setNamespaceProcessing(false);
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2) {
                rows.append(QStringList());
            } else if (depth == 3) {
                // readElementText consumes the column's end tag, so no EndElement token follows it
                // and depth is lowered here. For "<r><c>a</c></r>" depth goes to 1 (data), then 2
                // (r), then 3 and back to 2 at the column, and </r> brings it to 1.
                rows.last().append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    const bool good = !xml.hasError();
    if (ok) {
        *ok = good;
    }
    if (!good) {
        // Rows read before an error are not returned.
        rows.clear();
    }
    return rows;
}
