#include "LwReplyDocument.h"

#include <QXmlStreamReader>

#include <limits>

namespace {

// A cursor over the body for the direct scan. Every check that fails sends the body to the XML
// reader, so the scan only needs to recognise the plain form, never to report errors.
class PlainScan {
public:
    explicit PlainScan(const QByteArray &body)
        : m_at(body.constData()), m_end(body.constData() + body.size()) {}

    bool atEnd() const { return m_at == m_end; }

    bool skip(QByteArrayView text) {
        if (m_end - m_at < text.size() || QByteArrayView(m_at, text.size()) != text) {
            return false;
        }
        m_at += text.size();
        return true;
    }

    void skipSpace() {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\t' || *m_at == '\r')) {
            ++m_at;
        }
    }

    // An ASCII name: a letter or '_', then letters, digits, '_', '-', '.'. Names beginning with
    // "xml" (reserved) and names with ':' (namespaces) are left to the XML reader.
    QByteArrayView name() {
        const char *from = m_at;
        auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        if (m_at == m_end || !(letter(*m_at) || *m_at == '_')) {
            return {};
        }
        ++m_at;
        while (m_at != m_end && (letter(*m_at) || (*m_at >= '0' && *m_at <= '9') || *m_at == '_' ||
                                 *m_at == '-' || *m_at == '.')) {
            ++m_at;
        }
        const QByteArrayView result(from, m_at - from);
        if (result.size() >= 3 && qstrnicmp(from, 3, "xml", 3) == 0) {
            return {};
        }
        return result;
    }

    // Character data up to the next '<': printable ASCII, tab and line feed only, without
    // references ('&'), without ']' (which could end a "]]>") and without carriage returns
    // (which the XML reader folds into line feeds).
    bool text(QByteArrayView *out) {
        const char *from = m_at;
        while (m_at != m_end && *m_at != '<') {
            const uchar c = static_cast<uchar>(*m_at);
            if ((c < 0x20 && c != '\t' && c != '\n') || c >= 0x7f || c == '&' || c == ']') {
                return false;
            }
            ++m_at;
        }
        *out = QByteArrayView(from, m_at - from);
        return m_at != m_end;
    }

private:
    const char *m_at;
    const char *m_end;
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
    const QByteArrayView root = scan.name();
    if (root.isEmpty() || !scan.skip(">")) {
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
        const QByteArrayView tag = scan.name();
        QByteArrayView text;
        if (tag.isEmpty() || !scan.skip(">") || !scan.text(&text) || !scan.skip("</") ||
            scan.name() != tag || !scan.skip(">")) {
            return false;
        }
        if (apiRoot) {
            values.append({QString::fromLatin1(tag), QString::fromLatin1(text)});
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
