#include "LwReplyDocument.h"

#include <QXmlStreamReader>

#include <limits>

LwReplyDocument::LwReplyDocument(const QByteArray &body) {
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
