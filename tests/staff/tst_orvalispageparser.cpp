/*
 * Feeds handmade result pages to the page parser and the row converter, with no network or file
 * involved. A page holds lines of the form INSERT INTO [TABLE] (columns) VALUES (values) inside
 * the result text area. parse() reports PageOk or NoTextArea, fills rows() with one column-to-text
 * map per row and counts the rows it skipped. The converter's readRoles, readMembers and
 * readMemberRights take such a page and fill their containers, and its toInt and toInt64 are
 * checked on their own. The hostile pages check that parsing large malformed input still finishes.
 */
#include "staff/OrvalisPageParser.h"
#include "staff/OrvalisRowConverter.h"

#include <QTest>

#include <limits>

using Rows = QList<QStringList>;

namespace {

// A result page as the directory shows it, with `body` inside the result text area.
QByteArray page(const QByteArray &body) {
    // Only the text area with cols="100" and rows="10" counts as the result; the sqlTxt input
    // before it also contains SQL text but must not be read as rows.
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>SQL</title></head><body>\n"
           "<form action=\"/system/sql.jsp\"><input name=\"sqlTxt\" value=\"SELECT ...\"></form>\n"
           "<TEXTAREA cols=\"100\" rows=\"10\">" +
           body + "</TEXTAREA>\n</body></html>\n";
}

QByteArray row(const QByteArray &columns, const QByteArray &values) {
    // Every row ends with a line feed, because the parser drops a row that has none (see "no line
    // feed after the row").
    return "INSERT INTO [TABLE] (" + columns + ") VALUES (" + values + ")\n";
}

const QByteArray roleColumns = "ID, NAME, PARENT";

} // namespace

class TestOrvalisPageParser : public QObject {
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void records_data();
    void records();
    void numbers_data();
    void numbers();
    void hostilePages_data();
    void hostilePages();
};

void TestOrvalisPageParser::rows_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("columns");
    // columns are the names read from each parsed row; a column the row lacks compares as an empty
    // string.
    QTest::addColumn<Rows>("expected");
    QTest::addColumn<int>("skipped");

    const QStringList roles = {"ID", "NAME", "PARENT"};
    QTest::newRow("Technik") << page(row(roleColumns, "5, 'Technik', 1"))
                             << int(OrvalisPageParser::PageOk) << roles
                             << Rows{{"5", "Technik", "1"}} << 0;
    // From here on result is written as 0, which is the value of PageOk.
    QTest::newRow("quoted empty value")
        << page(row(roleColumns, "5, '', 1")) << 0 << roles << Rows{{"5", "", "1"}} << 0;
    // A lone quote gives an empty value for its column, and the values around it are still read: 5
    // | "" | 1.
    QTest::newRow("lone quote in the middle")
        << page(row(roleColumns, "5, ', 1")) << 0 << roles << Rows{{"5", "", "1"}} << 0;
    // Values are matched to the columns named in their own row, so the order of ID, PARENT and
    // NAME may differ from the default; the trailing lone quote leaves NAME empty.
    QTest::newRow("lone quote at the end")
        << page(row("ID, PARENT, NAME", "5, 1, '")) << 0 << roles << Rows{{"5", "", "1"}} << 0;
    QTest::newRow("comma and blank inside quotes")
        << page(row("LASTNAME, FIRSTNAME", "'Meier, Jr.', 'Hans'")) << 0
        << QStringList{"LASTNAME", "FIRSTNAME"} << Rows{{"Meier, Jr.", "Hans"}} << 0;
    // Inside quotes '' stands for one quote, so '''a'', ''b''' reads as 'a', 'b'.
    QTest::newRow("doubled quotes collapse")
        << page(row("LASTNAME, TITLE", "'O''Brien', '''a'', ''b'''")) << 0
        << QStringList{"LASTNAME", "TITLE"} << Rows{{"O'Brien", "'a', 'b'"}} << 0;
    QTest::newRow("parenthesis inside quotes")
        << page(row(roleColumns, "8, 'Kasse (Nord)', 4")) << 0 << roles
        << Rows{{"8", "Kasse (Nord)", "4"}} << 0;
    // Entities are decoded before quotes are parsed: &#39;O&#39;&#39;Brien&#39; becomes 'O''Brien'
    // and then O'Brien. &nbsp; is kept as it stands, and each row yields only the columns it
    // names.
    QTest::newRow("html entities")
        << page(row(roleColumns, "14, 'Revision &amp; Pr&#252;fung &lt;A&gt; &quot;x&quot; "
                                 "&#x41;&nbsp;', 1") +
                row("LASTNAME, FIRSTNAME", "&#39;O&#39;&#39;Brien&#39;, &apos;Se&#225;n&apos;"))
        << 0 << QStringList{"ID", "NAME", "LASTNAME", "FIRSTNAME"}
        << Rows{{"14", "Revision & Prüfung <A> \"x\" A&nbsp;", "", ""}, {"", "", "O'Brien", "Seán"}}
        << 0;
    QTest::newRow("UTF-8 umlauts")
        << page(row("LASTNAME, FIRSTNAME", "'Müller', 'Jörg'")) << 0
        << QStringList{"LASTNAME", "FIRSTNAME"} << Rows{{"Müller", "Jörg"}} << 0;
    // NULL reads as empty text, blanks around unquoted values are dropped, and a number too large
    // for int stays as its digits.
    QTest::newRow("NULL, blanks and 64-bit numbers")
        << page(row("ID, TITLE, PERSNUMBER", " 7 , NULL,9007199254740993 ")) << 0
        << QStringList{"ID", "TITLE", "PERSNUMBER"} << Rows{{"7", "", "9007199254740993"}} << 0;
    QTest::newRow("repeated column: the later value")
        << page(row("ID, ID", "1, 2")) << 0 << QStringList{"ID"} << Rows{{"2"}} << 0;
    // The result runs from the first opening tag to the last closing tag, so the tags and text in
    // between do not end it.
    QTest::newRow("two text areas: first opening to last closing tag")
        << page(row(roleColumns, "2, 'Technik', 1") + "</TEXTAREA><p>Seite 2</p>" +
                "<TEXTAREA cols=\"100\" rows=\"10\">" + row(roleColumns, "3, 'Service', 2"))
        << 0 << roles << Rows{{"2", "Technik", "1"}, {"3", "Service", "2"}} << 0;
    QTest::newRow("CR LF line ends")
        << page("INSERT INTO [TABLE] (ID, NAME, PARENT) VALUES (2, 'Technik', 1)\r\n"
                "INSERT INTO [TABLE] (ID, NAME, PARENT) VALUES (3, 'Service', 2)\r\n")
        << 0 << roles << Rows{{"2", "Technik", "1"}, {"3", "Service", "2"}} << 0;
    // Lines that are not rows are ignored without counting as skipped.
    QTest::newRow("text between rows")
        << page("12 Zeilen\n" + row(roleColumns, "2, 'Technik', 1") + "-- Ende --\n") << 0 << roles
        << Rows{{"2", "Technik", "1"}} << 0;
    QTest::newRow("empty text area") << page("") << 0 << roles << Rows{} << 0;
    // A row whose number of values differs from its number of columns is dropped and counted in
    // skippedRows.
    QTest::newRow("fewer values than columns: row skipped")
        << page(row(roleColumns, "5, 'Technik'") + row(roleColumns, "6, 'Kasse', 1")) << 0 << roles
        << Rows{{"6", "Kasse", "1"}} << 1;
    QTest::newRow("more values than columns: row skipped")
        << page(row(roleColumns, "5, 'Technik', 1, 9")) << 0 << roles << Rows{} << 1;
    // A line feed inside an open quote cuts the row: it is counted as skipped, and the following
    // row is still read.
    QTest::newRow("truncated row between rows")
        << page(row(roleColumns, "2, 'Technik', 1") +
                "INSERT INTO [TABLE] (ID, NAME, PARENT) VALUES (6, 'Kas\n" +
                row(roleColumns, "3, 'Service', 2"))
        << 0 << roles << Rows{{"2", "Technik", "1"}, {"3", "Service", "2"}} << 1;
    // An unfinished row at the very end is dropped but not counted as skipped, unlike one between
    // rows.
    QTest::newRow("truncated last row")
        << page(row(roleColumns, "2, 'Technik', 1") +
                "INSERT INTO [TABLE] (ID, NAME, PARENT) VALUES (6, 'Kasse', 1")
        << 0 << roles << Rows{{"2", "Technik", "1"}} << 0;
    // A row start without ") VALUES (" counts as skipped, and the next row is read normally.
    QTest::newRow("missing ) VALUES (")
        << page("INSERT INTO [TABLE] (ID, NAME, PARENT) (6, 'Kasse', 1)\n" +
                row(roleColumns, "3, 'Service', 2"))
        << 0 << roles << Rows{{"3", "Service", "2"}} << 1;
    QTest::newRow("no line feed after the row")
        << page("INSERT INTO [TABLE] (ID, NAME, PARENT) VALUES (6, 'Kasse', 1)") << 0 << roles
        << Rows{} << 0;
    // The NUL byte ends the page before the closing tag, so no text area is found at all.
    QTest::newRow("NUL byte ends the page")
        << page(row(roleColumns, "2, 'Technik', 1")).replace("Technik", QByteArray("Tech\0nik", 8))
        << int(OrvalisPageParser::NoTextArea) << roles << Rows{} << 0;
    QTest::newRow("no text area") << QByteArray(
                                         "<html><body><h1>Zugriff verweigert</h1></body></html>")
                                  << int(OrvalisPageParser::NoTextArea) << roles << Rows{} << 0;
    QTest::newRow("closing tag before opening tag")
        << QByteArray("</TEXTAREA><TEXTAREA cols=\"100\" rows=\"10\">") +
               row(roleColumns, "1, 'a', 0")
        << int(OrvalisPageParser::NoTextArea) << roles << Rows{} << 0;
    // A text area with other attributes is not the result, so the page reports NoTextArea.
    QTest::newRow("other text area attributes are not the result")
        << QByteArray("<TEXTAREA cols=\"80\" rows=\"10\">") + row(roleColumns, "1, 'a', 0") +
               "</TEXTAREA>"
        << int(OrvalisPageParser::NoTextArea) << roles << Rows{} << 0;
    QTest::newRow("empty page") << QByteArray() << int(OrvalisPageParser::NoTextArea) << roles
                                << Rows{} << 0;
}

void TestOrvalisPageParser::rows() {
    QFETCH(QByteArray, page);
    QFETCH(int, result);
    QFETCH(QStringList, columns);
    QFETCH(Rows, expected);
    QFETCH(int, skipped);

    OrvalisPageParser parser;
    QCOMPARE(parser.parse(page), result);
    QCOMPARE(parser.rows().size(), expected.size());
    for (qsizetype r = 0; r < expected.size(); ++r) {
        const auto &got = parser.rows().at(r);
        // Each parsed row is turned into the expected column order; value() yields an empty string
        // for a column the row lacks.
        Rows actual{{}};
        for (const QString &column : columns) {
            actual[0].append(got.value(column));
        }
        QCOMPARE(actual.at(0), expected.at(r));
    }
    QCOMPARE(parser.skippedRows(), skipped);
}

// From page to records: members keyed by id (a later row wins), member rights in row order.
void TestOrvalisPageParser::records_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("members"); // "id|last|first|title|oneOpen|persNumber"
    QTest::addColumn<QStringList>("rights");  // "role:member,member"
    QTest::addColumn<QStringList>("roles");   // "id|name|parent", in row order

    const QByteArray memberColumns = "LASTNAME, FIRSTNAME, TITLE, ID, ONEOPEN, ACTIVE, PERSNUMBER";
    QTest::newRow("duplicate member id: second wins")
        << page(row(memberColumns, "'Alt', 'Anna', '', 7, 0, 1, 100") +
                row(memberColumns, "'Neu', 'Anna', 'Dr.', 7, 1, 1, 200") +
                row(memberColumns, "'Meier, Jr.', 'Hans', NULL, 8, 0, 1, 300"))
        << QStringList{"7|Neu|Anna|Dr.|1|200", "8|Meier, Jr.|Hans||0|300"} << QStringList{}
        << QStringList{};
    // The quoted 'x' as well as abc and 12a are not numbers, so id, oneOpen and persNumber read as
    // 0.
    QTest::newRow("not numbers read as 0")
        << page(row(memberColumns, "'O''Brien', 'Seán', '', 'x', abc, 1, 12a"))
        << QStringList{"0|O'Brien|Seán||0|0"} << QStringList{} << QStringList{};
    // Unquoted literals of one row must not overwrite each other, however many there are.
    QTest::newRow("doubled quotes in every text column")
        << page(row(memberColumns, "'O''Brien', 'D''Arcy', 'a''b''c', 9, 0, 1, 900") +
                row(memberColumns, "'Short', 'x''', '''', 10, 0, 1, 901"))
        << QStringList{"10|Short|x'|'|0|901", "9|O'Brien|D'Arcy|a'b'c|0|900"} << QStringList{}
        << QStringList{};
    // A member row may name only some columns; missing text columns stay empty and missing or NULL
    // numbers read as 0.
    QTest::newRow("columns in another order, missing columns")
        << page(row("PERSNUMBER, ID, LASTNAME", "555, 3, 'Weiß'") +
                row(memberColumns, "'Groß', 'Jörg', NULL, 4, NULL, 1, NULL"))
        << QStringList{"3|Weiß|||0|555", "4|Groß|Jörg||0|0"} << QStringList{} << QStringList{};
    // Role 3 collects members 7 then 9 in row order; role 2 gets only member 4.
    QTest::newRow("member rights in row order")
        << page(row("MEMBERS_ID, ROLES_ID", "7, 3") + row("MEMBERS_ID, ROLES_ID", "4, 2") +
                row("MEMBERS_ID, ROLES_ID", "9, 3"))
        << QStringList{} << QStringList{"2:4", "3:7,9"} << QStringList{};
    // The last row has only a NAME, so its id and parent read as 0; roles keep the order of their
    // rows.
    QTest::newRow("roles: repeated column gives the later value, order kept")
        << page(row("ID, NAME, PARENT, ID", "5, 'Technik', 1, 6") +
                row(roleColumns, "2, 'Kasse (Nord) &amp; Süd', 1") + row("NAME", "'Ohne'"))
        << QStringList{} << QStringList{}
        << QStringList{"6|Technik|1", "2|Kasse (Nord) & Süd|1", "0|Ohne|0"};
}

void TestOrvalisPageParser::records() {
    QFETCH(QByteArray, page);
    QFETCH(QStringList, members);
    QFETCH(QStringList, rights);
    QFETCH(QStringList, roles);

    // All three readers get the same page, so each is checked only for rows that list expectations
    // for it.
    if (!members.isEmpty()) {
        QHash<int, OrvalisMember> got;
        QCOMPARE(OrvalisRowConverter::readMembers(page, &got), int(OrvalisPageParser::PageOk));
        QStringList actual;
        for (const OrvalisMember &m : std::as_const(got)) {
            QCOMPARE(m.lockUser, -1);
            QCOMPARE(m.active, 1);
            actual.append(QStringLiteral("%1|%2|%3|%4|%5|%6")
                              .arg(m.id)
                              .arg(m.lastName, m.firstName, m.title)
                              .arg(m.oneOpen)
                              .arg(m.persNumber));
        }
        // QHash order is not defined, so the strings are sorted; "10|…" sorts before "9|…" because
        // the comparison is by text.
        actual.sort();
        QCOMPARE(actual, members);
    }
    if (!rights.isEmpty()) {
        QHash<int, QList<int>> got;
        QCOMPARE(OrvalisRowConverter::readMemberRights(page, &got), int(OrvalisPageParser::PageOk));
        QStringList actual;
        for (auto it = got.cbegin(); it != got.cend(); ++it) {
            QStringList ids;
            for (int id : it.value()) {
                ids.append(QString::number(id));
            }
            actual.append(QStringLiteral("%1:%2").arg(it.key()).arg(ids.join(',')));
        }
        actual.sort();
        QCOMPARE(actual, rights);
    }
    if (!roles.isEmpty()) {
        QList<OrvalisRole> got;
        QCOMPARE(OrvalisRowConverter::readRoles(page, &got), int(OrvalisPageParser::PageOk));
        QStringList actual;
        for (const OrvalisRole &role : std::as_const(got)) {
            actual.append(QStringLiteral("%1|%2|%3").arg(role.id).arg(role.name).arg(role.parent));
        }
        // Roles are not sorted, because their row order is part of what is checked.
        QCOMPARE(actual, roles);
    }
}

// Numbers are read straight from the page's bytes; they must come out as QString::toInt and
// toLongLong read them in base 10, 0 for anything that is not a number in range.
void TestOrvalisPageParser::numbers_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<qint64>("asInt64");

    QTest::newRow("digits") << QByteArray("4711") << 4711 << qint64(4711);
    QTest::newRow("leading zeros") << QByteArray("007") << 7 << qint64(7);
    QTest::newRow("minus") << QByteArray("-17") << -17 << qint64(-17);
    QTest::newRow("minus zero") << QByteArray("-0") << 0 << qint64(0);
    QTest::newRow("plus") << QByteArray("+5") << 5 << qint64(5);
    // Blanks around digits are accepted, as they are when the value was quoted.
    QTest::newRow("blanks around (quoted)") << QByteArray(" 7 ") << 7 << qint64(7);
    QTest::newRow("int max") << QByteArray("2147483647") << 2147483647 << qint64(2147483647);
    QTest::newRow("int min") << QByteArray("-2147483648") << int(-2147483647 - 1)
                             << qint64(-2147483648LL);
    // One past the int range gives 0 as int but is still read as a 64-bit number.
    QTest::newRow("past int max") << QByteArray("2147483648") << 0 << qint64(2147483648LL);
    QTest::newRow("18 digits") << QByteArray("999999999999999999") << 0
                               << qint64(999999999999999999LL);
    QTest::newRow("int64 max") << QByteArray("9223372036854775807") << 0
                               << std::numeric_limits<qint64>::max();
    QTest::newRow("int64 min") << QByteArray("-9223372036854775808") << 0
                               << std::numeric_limits<qint64>::min();
    // Past the 64-bit range both readers give 0 rather than a wrapped or clamped value.
    QTest::newRow("past int64 max") << QByteArray("9223372036854775808") << 0 << qint64(0);
    QTest::newRow("20 digits") << QByteArray("12345678901234567890") << 0 << qint64(0);
    QTest::newRow("sign only") << QByteArray("-") << 0 << qint64(0);
    QTest::newRow("blank after sign") << QByteArray("- 5") << 0 << qint64(0);
    QTest::newRow("trailing letter") << QByteArray("12a") << 0 << qint64(0);
    QTest::newRow("exponent") << QByteArray("1e3") << 0 << qint64(0);
    QTest::newRow("hex") << QByteArray("0x10") << 0 << qint64(0);
    // Non-ASCII bytes are not accepted as digits and give 0.
    QTest::newRow("other digits") << QByteArray("\xd9\xa1\xd9\xa2") << 0 << qint64(0);
    QTest::newRow("empty") << QByteArray("") << 0 << qint64(0);
    // A null byte array reads as 0, the same as an empty one.
    QTest::newRow("NULL") << QByteArray() << 0 << qint64(0);
}

void TestOrvalisPageParser::numbers() {
    QFETCH(QByteArray, value);
    QFETCH(int, asInt);
    QFETCH(qint64, asInt64);
    QCOMPARE(OrvalisRowConverter::toInt(value), asInt);
    QCOMPARE(OrvalisRowConverter::toInt64(value), asInt64);
}

// Hostile pages end without a crash and in time linear in their size (a quadratic scan of
// these would not finish within the suite's limit).
void TestOrvalisPageParser::hostilePages_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("rows");

    // Example: "INSERT INTO [TABLE] (" is 21 bytes, so the first row's page is about 4.2 MB, large
    // enough for a quadratic scan to show.
    const int n = 200000;
    QTest::newRow("row starts without VALUES")
        << page(QByteArray("INSERT INTO [TABLE] (").repeated(n)) << 0;
    QTest::newRow("rows without line feed")
        << page(QByteArray("INSERT INTO [TABLE] (ID) VALUES (1)").repeated(n)) << 0;
    // Each line lacks its closing parenthesis until the single ")\n" at the very end, which
    // completes exactly one row.
    QTest::newRow("truncated rows before one far row end")
        << page(QByteArray("INSERT INTO [TABLE] (A) VALUES (1\n").repeated(n) + ")\n") << 1;
    QTest::newRow("values full of quotes")
        << page("INSERT INTO [TABLE] (A) VALUES (" + QByteArray("', ").repeated(n) + ")\n") << 0;
    QTest::newRow("unterminated quotes and doubled quotes")
        << page("INSERT INTO [TABLE] (A) VALUES ('" + QByteArray("'', ").repeated(n) + ")\n") << 0;
    QTest::newRow("ampersands") << page(QByteArray("&&#;&#x;&#99999999999;").repeated(n)) << 0;
    // These opening tags come without the page wrapper, so no closing tag follows any of them.
    QTest::newRow("opening tags only")
        << QByteArray("<TEXTAREA cols=\"100\" rows=\"10\">").repeated(n) << 0;
    // n / 4 = 50000 well-formed rows must all come back, so the size limit does not simply drop
    // large pages.
    QTest::newRow("many valid rows") << page(row("ID, NAME", "1, 'x'").repeated(n / 4)) << n / 4;
    QTest::newRow("binary noise") << page(QByteArray("\x01\xff)\n'\xc3(").repeated(n)) << 0;
}

void TestOrvalisPageParser::hostilePages() {
    QFETCH(QByteArray, page);
    QFETCH(int, rows);
    OrvalisPageParser parser;
    // The result code is ignored here; only the row count and finishing in time are checked.
    parser.parse(page);
    QCOMPARE(parser.rows().size(), rows);
}

QTEST_GUILESS_MAIN(TestOrvalisPageParser)
#include "tst_orvalispageparser.moc"
