#include "LwReplyDocument.h"

#include "LwXmlText.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include <limits>

namespace {

// A cursor over the body for the direct scan. Every check that fails sends the body to the XML
// reader, so the scan only needs to recognise the plain form, never to report errors.
class PlainScan : public LwXmlText::Cursor<char> {
public:
    explicit PlainScan(const QByteArray &body)
        : Cursor(body.constData(), body.constData() + body.size()) {}

    // Character data up to the next '<', decoded into `out`: printable ASCII, tab and line feed,
    // the predefined references and UTF-8 encoded characters. Refused: character references,
    // ']' (which could end a "]]>"), carriage returns (which the XML reader folds into line
    // feeds), other control characters, DEL, and bytes that are not valid UTF-8.
    bool text(QString *out) {
        const char *from = m_at;
        bool plainAscii = true;
        while (m_at != m_end && *m_at != '<') {
            const uchar c = static_cast<uchar>(*m_at);
            if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f || c == ']')
                return false;
            plainAscii = plainAscii && c < 0x80 && c != '&';
            ++m_at;
        }
        if (m_at == m_end)
            return false;
        const QByteArrayView text(from, m_at - from);
        if (plainAscii) {
            *out = QString::fromLatin1(text);
            return true;
        }
        return decode(text, out);
    }

private:
    static bool decode(QByteArrayView text, QString *out) {
        QByteArray bytes;
        bytes.reserve(text.size());
        const char *at = text.data();
        const char *end = at + text.size();
        while (at != end) {
            if (*at != '&') {
                bytes.append(*at++);
                continue;
            }
            std::ptrdiff_t length = 0;
            const char character = LwXmlText::reference(at, end, &length);
            if (character == 0)
                return false;
            bytes.append(character);
            at += length;
        }
        // A byte order mark inside the text is a character like any other.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                        QStringConverter::Flag::ConvertInitialBom);
        QString decoded = utf8.decode(bytes);
        if (utf8.hasError())
            return false;
        // Characters XML does not allow, and a replacement character that could stand for a
        // decoding error, are left to the XML reader.
        for (const QChar ch : std::as_const(decoded)) {
            if (ch.unicode() >= 0xfffd)
                return false;
        }
        *out = std::move(decoded);
        return true;
    }
};

} // namespace

LwReplyDocument::LwReplyDocument(const QByteArray &body) {
    if (!scanPlain(body)) {
        readXml(body);
    }
}

LwReplyDocument LwReplyDocument::readByXmlReader(const QByteArray &body) {
    LwReplyDocument doc;
    doc.readXml(body);
    return doc;
}

bool LwReplyDocument::scanPlain(const QByteArray &body) {
    PlainScan scan(body);
    if (!scan.skip("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) {
        if (scan.skip("<?")) {
            return false; // another declaration or a processing instruction
        }
    }
    scan.skipSpace();
    if (!scan.skip("<")) {
        return false;
    }
    const std::string_view root = scan.name();
    if (root.empty() || !scan.skip(">")) {
        return false;
    }
    const bool apiRoot = root == "apInterface";
    Values values;
    for (;;) {
        scan.skipSpace();
        if (scan.skip("</")) {
            if (scan.name() != root || !scan.skip(">")) {
                return false;
            }
            break;
        }
        if (!scan.skip("<")) {
            return false; // text directly in the root
        }
        const std::string_view tag = scan.name();
        QString text;
        if (tag.empty() || !scan.skip(">") || !scan.text(&text) || !scan.skip("</") ||
            scan.name() != tag || !scan.skip(">")) {
            return false;
        }
        if (apiRoot) {
            values.append(
                {QString::fromLatin1(tag.data(), qsizetype(tag.size())), std::move(text)});
        }
    }
    scan.skipSpace();
    if (!scan.atEnd()) {
        return false;
    }
    m_valid = true;
    m_apiRoot = apiRoot;
    m_values = std::move(values);
    return true;
}

void LwReplyDocument::readXml(const QByteArray &body) {
    QXmlStreamReader xml(body);
    xml.setNamespaceProcessing(false);
    int depth = 0;
    bool rootSeen = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (depth == 0) {
                rootSeen = true;
                m_apiRoot = xml.qualifiedName() == QLatin1String("apInterface");
                ++depth;
            } else if (depth == 1) {
                const QString tag = xml.qualifiedName().toString();
                // Text of the element and all of its descendants; leaves the reader on its end.
                const QString value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (m_apiRoot) {
                    m_values.append({tag, value});
                }
            } else {
                ++depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    m_valid = !xml.hasError() && rootSeen;
    if (!m_valid) {
        m_apiRoot = false;
        m_values.clear();
    }
}

QString LwReplyDocument::text(const QString &key) const {
    for (const auto &value : m_values) {
        if (value.first.compare(key, Qt::CaseInsensitive) == 0) {
            return value.second;
        }
    }
    return {};
}

qint64 LwReplyDocument::parseNumber(const QString &text, bool *valid) {
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    if (valid) {
        *valid = ok;
    }
    return ok ? n : 0;
}

qint64 LwReplyDocument::number(const QString &key, bool *valid) const {
    return parseNumber(text(key), valid);
}

int LwReplyDocument::intValue(const QString &key, bool *valid) const {
    bool ok = false;
    const qint64 n = number(key, &ok);
    ok = ok && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
    if (valid) {
        *valid = ok;
    }
    return ok ? static_cast<int>(n) : 0;
}
