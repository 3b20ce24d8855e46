#pragma once

#include "staff/OrvalisPageRow.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

// Reads the result rows out of the staff directory's SQL page.
//
// The page shows the rows as lines "INSERT INTO [TABLE] (COL, COL) VALUES (val, val)" inside
// <TEXTAREA cols="100" rows="10">. Everything from the first such opening tag to the last
// </TEXTAREA> is scanned, after its HTML entities are decoded. A row ends at the first ")"
// followed by a line feed after its "VALUES (". Values are SQL literals: 'text' with doubled
// quotes for a quote, bare numbers, NULL (an empty value). A row whose number of values does not
// match its number of columns is malformed and skipped. One forward pass: linear in the size
// of the page.
//
// The rows are handed out as views into the page, one at a time, so a reader can fill its
// records straight from the bytes; a column list is split once for all the rows that share it.
class OrvalisPageParser {
public:
    enum Result {
        PageOk = 0,     // a text area was found; all its rows were handed out (possibly none)
        NoTextArea = 1, // the page has no result text area
    };

    using RowHandler = std::function<void(const OrvalisPageRow &row)>;
    using Row = QHash<QString, QString>;

    // Calls `handler` for each well-formed row, in page order.
    int parse(QByteArrayView page, const RowHandler &handler);
    // Keeps every row as a map of column name -> value (a repeated column: the later value);
    // rows() holds them. For callers that want whole rows rather than speed.
    int parse(QByteArrayView page);

    const QList<Row> &rows() const { return m_rows; }
    // Rows that were recognised but skipped as malformed by the last parse().
    int skippedRows() const { return m_skipped; }

    // Splits the text between "VALUES (" and the row's closing ")" into its values.
    static QList<QString> splitValues(QByteArrayView values);
    // Replaces &amp; &lt; &gt; &quot; &#39; &apos; and numeric character references.
    static QByteArray decodeEntities(QByteArrayView text);

private:
    void parseTextArea(QByteArrayView text, const RowHandler &handler);
    // Replaces `values` by views of the values in `text`. A literal with doubled quotes is
    // unquoted into `scratch`, which is given room for all of `text` first so it never moves.
    static void splitInto(QByteArrayView text, std::vector<QByteArrayView> *values,
                          std::string *scratch);

    QList<Row> m_rows;
    int m_skipped = 0;
    OrvalisPageRow m_row;
    QStringList m_columns;
    std::string m_scratch;
};
