#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// One reply of a lock's network box: an XML document whose root element "apInterface" holds one
// child element per value. Parsed from the raw body; no network involved.
//
// Nearly every reply has the plain form the box writes (an optional standard XML declaration, the
// root, and child elements holding text: printable ASCII, UTF-8 characters and the predefined
// references); such a body is read by a direct scan. Any other body, and anything unusual about it,
// goes to the general XML reader, which gives the same result for the plain form.
class LwReplyDocument {
public:
    using Values = QList<QPair<QString, QString>>; // tag, text; in document order

    explicit LwReplyDocument(const QByteArray &body);
    // `body` read by the general XML reader alone, without the direct scan.
    static LwReplyDocument readByXmlReader(const QByteArray &body);

    // False when the body is not well-formed XML (an empty body included).
    bool isValid() const { return m_valid; }
    // True when the document's root element is "apInterface".
    bool hasApiRoot() const { return m_apiRoot; }

    // Text of the first child element of "apInterface" whose tag equals `key` regardless of
    // letter case; empty with any other root or when no such element exists.
    QString text(const QString &key) const;

    // `key` read as a base-10 integer. `valid` tells whether the text was a number at all (an
    // absent element or "abc" read as 0 and are not valid); 0 is returned for non-numbers.
    qint64 number(const QString &key, bool *valid = nullptr) const;
    int intValue(const QString &key, bool *valid = nullptr) const;

    // Parses `text` as a base-10 integer with the same rules.
    static qint64 parseNumber(const QString &text, bool *valid = nullptr);

    // Every child element of "apInterface" with its text; empty with any other root.
    const Values &values() const { return m_values; }

private:
    LwReplyDocument() = default;
    // Reads a body of the plain form; false (and nothing set) for any other body.
    bool scanPlain(const QByteArray &body);
    void readXml(const QByteArray &body);

    bool m_valid = false;
    bool m_apiRoot = false;
    Values m_values;
};
