#include "LwRowDecoder.h"

#include "LwXmlText.h"

#include <QXmlStreamReader>

#include <string_view>

namespace {

// A cursor over the fragment for the direct scan; see LwReplyDocument's scan of the reply.
class PlainRows {
public:
    explicit PlainRows(const QString &fragment)
        : m_at(reinterpret_cast<const char16_t *>(fragment.constData())),
          m_end(m_at + fragment.size()) {}

    // Reads every row; false (and `rows` unusable) when the fragment is not of the plain form.
    bool read(QList<QStringList> *rows) {
        for (;;) {
            skipSpace();
            if (m_at == m_end)
                return true;
            QStringView row;
            if (!startTag(&row))
                return false;
            QStringList columns;
            for (;;) {
                skipSpace();
                if (skip(u"</")) {
                    if (name() != row || !skip(u">"))
                        return false;
                    break;
                }
                QStringView column;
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
    bool skip(std::u16string_view text) {
        if (m_end - m_at < std::ptrdiff_t(text.size()) ||
            std::u16string_view(m_at, text.size()) != text)
            return false;
        m_at += text.size();
        return true;
    }

    void skipSpace() {
        while (m_at != m_end && (*m_at == u' ' || *m_at == u'\n' || *m_at == u'\t'))
            ++m_at;
    }

    QStringView name() {
        const char16_t *from = m_at;
        m_at = LwXmlText::nameEnd(m_at, m_end);
        return QStringView(from, m_at - from);
    }

    bool startTag(QStringView *tag) {
        if (!skip(u"<"))
            return false;
        *tag = name();
        return !tag->isEmpty() && skip(u">");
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
        if (m_at == m_end)
            return false;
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
            if (character == 0)
                return false;
            out->append(QLatin1Char(character));
            at += length;
        }
        return true;
    }

    const char16_t *m_at;
    const char16_t *m_end;
};

} // namespace

QList<QStringList> LwRowDecoder::decode(const QString &fragment, bool *ok) {
    QList<QStringList> rows;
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
        rows.clear();
    }
    return rows;
}
