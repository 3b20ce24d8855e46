#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

// Reads the result rows out of the staff directory's SQL page.
//
// The page shows the rows as lines "INSERT INTO [TABLE] (COL, COL) VALUES (val, val)" inside
// <TEXTAREA cols="100" rows="10">. Everything from the first such opening tag to the last
// </TEXTAREA> is scanned, after its HTML entities are decoded. A row ends at the first ")"
// followed by a line feed after its "VALUES (". Values are SQL literals: 'text' with doubled
// quotes for a quote, bare numbers, NULL (an empty value). A row whose number of values does not
// match its number of columns is malformed and skipped. One forward pass: linear in the size
// of the page.
class OrvalisPageParser {
public:
    enum Result {
        PageOk = 0,     // a text area was found; rows() holds its rows (possibly none)
        NoTextArea = 1, // the page has no result text area
    };

    using Row = QHash<QString, QString>;

    int parse(QByteArrayView page);

    const QList<Row> &rows() const { return m_rows; }
    // Rows that were recognised but skipped as malformed by the last parse().
    int skippedRows() const { return m_skipped; }

    // Splits the text between "VALUES (" and the row's closing ")" into its values.
    static QList<QString> splitValues(QByteArrayView values);
    // Replaces &amp; &lt; &gt; &quot; &#39; &apos; and numeric character references.
    static QByteArray decodeEntities(QByteArrayView text);

private:
    void parseTextArea(QByteArrayView text);

    QList<Row> m_rows;
    int m_skipped = 0;
};
