// The export's document model and its two text forms: the member rows with their rights
// summaries, the order of the document's tables, the HTML of cells, rows and tables, and the
// tab-separated form.
#include "export/CsvTableWriter.h"
#include "export/HtmlTableWriter.h"
#include "export/MemberTable.h"
#include "export/OverviewDocument.h"

#include <QtTest>

// These metatype declarations let InfoCell, InfoTable and LockMember serve as QTest data columns;
// addColumn and QFETCH need a registered type.
Q_DECLARE_METATYPE(InfoCell)
Q_DECLARE_METATYPE(InfoTable)
Q_DECLARE_METATYPE(LockMember)

namespace {

// Every member this helper builds is named "Müller, Jörg", and the expected strings below depend
// on that. The three lists hold the right ids for locks one to three. The active flag defaults to
// 1.
LockMember member(qint64 persNumber, int lockUser, QList<int> lock1 = {}, QList<int> lock2 = {},
                  QList<int> lock3 = {}, int active = 1) {
    LockMember m;
    m.lastName = QStringLiteral("Müller");
    m.firstName = QStringLiteral("Jörg");
    m.persNumber = persNumber;
    m.lockUser = lockUser;
    m.active = active;
    m.rights = {lock1, lock2, lock3};
    return m;
}

// Turns a row into its cells' display texts, in order, so that a whole row can be compared as one
// QStringList.
QStringList texts(const QList<InfoCell> &cells) {
    QStringList out;
    for (const InfoCell &cell : cells)
        out << cell.displayText();
    return out;
}

// The host comes from the lowercased name plus ".example", so "Süd" gives "süd.example". A nullopt
// member list stands for members never loaded, which differs from a loaded but empty list. The
// version fields are fixed, and the overview's expected texts rely on them.
ExportLockSnapshot system(const QString &name, int locks, std::optional<QList<LockMember>> list) {
    ExportLockSnapshot snap;
    snap.status.serverName = name;
    snap.status.login.host = name.toLower() + QStringLiteral(".example");
    snap.status.numberOfLocks = locks;
    snap.status.version = QStringLiteral("3.1");
    snap.status.dvVersion = 2;
    snap.status.ipboxVersion = 17;
    snap.status.ready = true;
    snap.members = std::move(list);
    return snap;
}

// Three rows: a header row, then a row with a number cell, then a row with a yes/no cell. Both
// tableHtml and csvForm use this table, so the same cells are checked in both text forms.
InfoTable headedTable() {
    InfoTable table;
    table.headerRow = true;
    table.alternateRows = true;
    table.backgroundColour = QStringLiteral("#ffffff");
    table.appendRow({InfoCell::textCell("A"), InfoCell::textCell("B")});
    table.appendRow({InfoCell::textCell("x"), InfoCell::numberCell(1)});
    table.appendRow({InfoCell::textCell("y"), InfoCell::yesNoCell(0)});
    return table;
}

} // namespace

class TestExportDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void memberRow_data();
    void memberRow();
    void memberTableKeepsActiveMembersInOrder();
    void documentOrder();
    void cellHtml_data();
    void cellHtml();
    void tableHtml_data();
    void tableHtml();
    void csvForm();
    void csvKeepsRowsAndFormulasOut_data();
    void csvKeepsRowsAndFormulasOut();
    void csvKeepsNumbersAndOwnTexts();
    void csvBytesEqualText_data();
    void csvBytesEqualText();
    void largePersonnelNumberSurvivesEveryForm();
};

// Each case lists the member, the number of locks the system reports, and the expected cell texts.
// The expected texts are the personnel number, "last, first", the lock user, and then one rights
// summary per shown lock.
void TestExportDocument::memberRow_data() {
    QTest::addColumn<LockMember>("m");
    QTest::addColumn<int>("locks");
    QTest::addColumn<QStringList>("expected");

    const QString name = QStringLiteral("Müller, Jörg");
    // With lock user -1 the cell shows "-", and only "Admin" from lock one is summarised, although
    // three locks are reported.
    QTest::newRow("no lock user, administrator")
        << member(4711, -1, {1, 2}) << 3 << QStringList{"4711", name, "-", "Admin"};
    // Right 1 counts as "Admin" only on lock one. On lock two it adds nothing, so with no lock
    // user no summary cell follows.
    QTest::newRow("no lock user, right 1 only on lock 2")
        << member(4711, -1, {2}, {1}) << 3 << QStringList{"4711", name, "-"};
    // Two locks give two summary cells, and the second is empty because its list is empty. The
    // labels come out in a fixed order.
    QTest::newRow("lock user 5 on two locks")
        << member(12, 5, {1, 2, 10}) << 2
        << QStringList{"12", name, "5", "Admin, Code, Fernfreigabe", ""};
    // Of all ids on lock two, only the known non-admin ones are named. Id 110 and the admin id 1
    // leave no trace.
    QTest::newRow("every right on lock 2, administrator right there ignored")
        << member(12, 0, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 110}) << 2
        << QStringList{"12", name, "0", "",
                       "Code, Chipkarte, 2 aus x, ohne Zeitverz., 2 Augen Öffnung, EMA, "
                       "Fernfreigabe"};
    QTest::newRow("unused right ids only")
        << member(12, 3, {0, 4, 6, 11}) << 1 << QStringList{"12", name, "3", ""};
    // The list {9, 3} yields "Chipkarte, EMA", so the label order is fixed and does not follow the
    // order of the ids.
    QTest::newRow("third lock") << member(12, 7, {}, {}, {9, 3}) << 3
                                << QStringList{"12", name, "7", "", "", "Chipkarte, EMA"};
    // Five locks are reported but the record holds three lists, so only three summary cells
    // appear.
    QTest::newRow("more locks reported than the record holds")
        << member(12, 7, {2}, {3}, {5}) << 5
        << QStringList{"12", name, "7", "Code", "Chipkarte", "2 aus x"};
    QTest::newRow("no locks reported") << member(12, 7, {2}) << 0 << QStringList{"12", name, "7"};
    // A negative lock user other than -1 is written as its number, and no summary cells follow at
    // all.
    QTest::newRow("negative lock user other than -1")
        << member(12, -2, {1, 2}) << 3 << QStringList{"12", name, "-2"};
    // The personnel number must keep all of its 64 bits in the display text.
    QTest::newRow("personnel number above 2^32") << member(Q_INT64_C(9876543210123), 4, {2}) << 1
                                                 << QStringList{"9876543210123", name, "4", "Code"};
}

void TestExportDocument::memberRow() {
    QFETCH(LockMember, m);
    QFETCH(int, locks);
    QFETCH(QStringList, expected);
    const QList<InfoCell> cells = MemberTable::row(m, locks);
    QCOMPARE(texts(cells), expected);
    // Numbers are right-aligned number cells, everything else left-aligned text; all size 2.
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // Column 0 is always a number cell. Column 2 is a number cell unless the lock user is -1,
        // because then it holds the text "-". For example, lock user -2 gives a right-aligned
        // number cell "-2".
        const bool number = i == 0 || (i == 2 && m.lockUser != -1);
        QCOMPARE(cells[i].type, number ? int(InfoCell::Number) : int(InfoCell::Text));
        QCOMPARE(cells[i].align, number ? int(InfoCell::AlignRight) : int(InfoCell::AlignDefault));
        QCOMPARE(cells[i].fontSize, 2);
    }
}

void TestExportDocument::memberTableKeepsActiveMembersInOrder() {
    LockMember first = member(1, 1, {2});
    first.lastName = QStringLiteral("Zander");
    LockMember inactive = member(2, 2, {2}, {}, {}, 0);
    inactive.lastName = QStringLiteral("Inaktiv");
    // Any non-zero active value keeps the member.
    LockMember flagged = member(3, 3, {2}, {}, {}, 7); // any non-zero value counts as active
    flagged.lastName = QStringLiteral("Adler");

    const InfoTable table = MemberTable::build({first, inactive, flagged}, 1);
    // Only the inactive member, whose active value is 0, is dropped. Zander stays ahead of Adler,
    // so the input order is kept and the names are not sorted.
    QCOMPARE(table.rows.size(), 2);
    QCOMPARE(table.cellText(0, 1), QStringLiteral("Zander, Jörg"));
    QCOMPARE(table.cellText(1, 1), QStringLiteral("Adler, Jörg"));
    QVERIFY(!table.headerRow);
    QVERIFY(table.alternateRows);
    QCOMPARE(table.backgroundColour, QStringLiteral("#ffffff"));
    QCOMPARE(table.borderWidth, 0);
    QCOMPARE(table.widthPercent, 0);
}

void TestExportDocument::documentOrder() {
    const QList<ExportLockSnapshot> systems = {
        system("Nord", 2, QList<LockMember>{member(1, 1, {2}), member(2, 2, {3})}),
        system("Süd", 1, std::nullopt),        // members never loaded: no member table
        system("Ost", 3, QList<LockMember>{}), // loaded but empty: an empty member table
    };
    const QList<InfoTable> tables = OverviewDocument::build(systems);
    // The title and the overview make 2 tables. Nord adds its name, settings and members for 3.
    // Süd has members never loaded, so it adds only name and settings for 2. Ost's empty list
    // still gives a member table, for 3 more.
    QCOMPARE(tables.size(), 2 + 3 + 2 + 3);

    const InfoTable &title = tables[0];
    QCOMPARE(title.rows.size(), 1);
    QCOMPARE(title.cellText(0, 0), QStringLiteral("Lockwarden Export"));
    QCOMPARE(title.rows[0][0].fontSize, 6);
    QVERIFY(!title.headerRow && !title.alternateRows);
    QCOMPARE(title.backgroundColour, QStringLiteral("#ffffff"));

    const InfoTable &overview = tables[1];
    QVERIFY(overview.headerRow && overview.alternateRows);
    QCOMPARE(texts(overview.rows[0]),
             QStringList({"Bezeichnung", "Host", "Schlösser", "Version", "Denvaro", "RA-Vor"}));
    // One header row plus one row per system makes 4 rows.
    QCOMPARE(overview.rows.size(), 4);
    QCOMPARE(texts(overview.rows[2]),
             QStringList({"Süd", "süd.example", "1", "3.1", "TX42", "17"}));
    QCOMPARE(overview.rows[2][2].align, int(InfoCell::AlignRight));
    QCOMPARE(overview.rows[2][5].align, int(InfoCell::AlignRight));

    // Per system: name, settings, members when loaded.
    const QList<int> nameAt = {2, 5, 7};
    const QStringList names = {"Nord", "Süd", "Ost"};
    for (int i = 0; i < 3; ++i) {
        const InfoTable &name = tables[nameAt[i]];
        QCOMPARE(name.cellText(0, 0), names[i]);
        QCOMPARE(name.rows[0][0].fontSize, 4);
        QCOMPARE(name.backgroundColour, QStringLiteral("#CCCCCC"));
        QCOMPARE(name.widthPercent, 100);
        QVERIFY(!name.headerRow && !name.alternateRows);
        const InfoTable &settings = tables[nameAt[i] + 1];
        QCOMPARE(settings.cellText(0, 0), QStringLiteral("Einstellung"));
        QCOMPARE(settings.cellText(1, 1), names[i]);
    }
    // This is Nord's member table with two members and no header row. Column 3 of the second
    // member is its lock-one summary of right 3.
    QCOMPARE(tables[4].rows.size(), 2);
    QCOMPARE(tables[4].cellText(1, 3), QStringLiteral("Chipkarte"));
    // Ost's loaded but empty list gives a table with no rows at all.
    QCOMPARE(tables[9].rows.size(), 0);

    // No system online: the title and an overview without rows.
    const QList<InfoTable> empty = OverviewDocument::build({});
    QCOMPARE(empty.size(), 2);
    // With no systems the overview keeps its header row, so it has one row rather than zero.
    QCOMPARE(empty[1].rows.size(), 1);
}

void TestExportDocument::cellHtml_data() {
    QTest::addColumn<InfoCell>("cell");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("html");

    QTest::newRow("right-aligned number 42")
        << InfoCell::numberCell(42) << false
        << "<td align = right><font color=BLACK size=2>42</font></td>";
    QTest::newRow("text escaped") << InfoCell::textCell("<b>") << false
                                  << "<td><font color=BLACK size=2>&lt;b&gt;</font></td>";
    QTest::newRow("text with ampersand and quote")
        << InfoCell::textCell("O'Neil & \"Sohn\"") << false
        << "<td><font color=BLACK size=2>O'Neil &amp; &quot;Sohn&quot;</font></td>";
    QTest::newRow("html fragment unchanged")
        << InfoCell::htmlCell("<i>kursiv</i>", InfoCell::AlignCenter) << false
        << "<td align = center><font color=BLACK size=2><i>kursiv</i></font></td>";
    // Any non-zero value reads "Ja", and a yes/no cell is right-aligned like a number.
    QTest::newRow("yes") << InfoCell::yesNoCell(2) << false
                         << "<td align = right><font color=BLACK size=2>Ja</font></td>";
    QTest::newRow("no") << InfoCell::yesNoCell(0) << false
                        << "<td align = right><font color=BLACK size=2>Nein</font></td>";
    QTest::newRow("header cell bold") << InfoCell::textCell("Wert") << true
                                      << "<td><font color=BLACK size=2><b>Wert</b></font></td>";
    InfoCell coloured = InfoCell::textCell("rot");
    coloured.fontColour = "#FF0000";
    coloured.fontSize = 4;
    QTest::newRow("own colour") << coloured << false
                                << "<td><font color=#FF0000 size=4>rot</font></td>";
    InfoCell shortColour = InfoCell::textCell("x");
    // A colour of two characters is not used, and the default BLACK is written instead.
    shortColour.fontColour = "ab"; // two characters are no colour name
    QTest::newRow("two-character colour")
        << shortColour << false << "<td><font color=BLACK size=2>x</font></td>";
    InfoCell odd = InfoCell::textCell("x");
    // An alignment value outside the known ones adds no align attribute.
    odd.align = 7;
    QTest::newRow("unknown alignment")
        << odd << false << "<td><font color=BLACK size=2>x</font></td>";
    QTest::newRow("64-bit number") << InfoCell::numberCell(Q_INT64_C(-5000000000)) << false
                                   << "<td align = right><font color=BLACK size=2>-5000000000"
                                      "</font></td>";
}

void TestExportDocument::cellHtml() {
    QFETCH(InfoCell, cell);
    QFETCH(bool, bold);
    QFETCH(QString, html);
    QCOMPARE(HtmlTableWriter::cellHtml(cell, bold), html);
}

void TestExportDocument::tableHtml_data() {
    QTest::addColumn<QList<InfoTable>>("tables");
    QTest::addColumn<QString>("html");

    const QString cell = "<td><font color=BLACK size=2>%1</font></td>";
    const QString bold = "<td><font color=BLACK size=2><b>%1</b></font></td>";
    const QString right = "<td align = right><font color=BLACK size=2>%1</font></td>";
    // Every table opens with its border width in pixels, here 0.
    const QString start = "<table style='border-style:solid;border-width:0px;'>";
    // The header row is bold on #EEEEEE. The data rows then alternate, starting with #DDDDDD.
    const QString headed = start + "<tr bgcolor='#EEEEEE'>" + bold.arg("A") + bold.arg("B") +
                           "</tr><tr bgcolor='#DDDDDD'>" + cell.arg("x") + right.arg("1") +
                           "</tr><tr bgcolor='#EEEEEE'>" + cell.arg("y") + right.arg("Nein") +
                           "</tr></table><p/>";
    QTest::newRow("header and alternating rows") << QList<InfoTable>{headedTable()} << headed;
    // The colours restart with every table.
    QTest::newRow("two tables") << QList<InfoTable>{headedTable(), headedTable()}
                                << headed + headed;

    InfoTable banner;
    banner.backgroundColour = "#CCCCCC";
    banner.widthPercent = 100;
    banner.borderWidth = 2;
    banner.appendRow({InfoCell::textCell("Nord")});
    banner.appendRow({InfoCell::textCell("Süd")});
    QTest::newRow("width, border, fixed background")
        << QList<InfoTable>{banner}
        << "<table style='border-style:solid;border-width:2px;' width=100%>"
           "<tr bgcolor='#CCCCCC'>" +
               cell.arg("Nord") + "</tr><tr bgcolor='#CCCCCC'>" + cell.arg("Süd") +
               "</tr></table><p/>";

    InfoTable ragged;
    ragged.alternateRows = true;
    // A negative width writes no width attribute.
    ragged.widthPercent = -5;
    // An empty row still writes its tr pair and still takes its place in the colour alternation.
    ragged.appendRow({});
    ragged.appendRow({InfoCell::textCell("a"), InfoCell::textCell("b"), InfoCell::textCell("c")});
    QTest::newRow("empty row, negative width")
        << QList<InfoTable>{ragged}
        << start + "<tr bgcolor='#EEEEEE'></tr><tr bgcolor='#DDDDDD'>" + cell.arg("a") +
               cell.arg("b") + cell.arg("c") + "</tr></table><p/>";
    // An empty list of tables gives an empty string.
    QTest::newRow("no tables") << QList<InfoTable>{} << QString();
}

void TestExportDocument::tableHtml() {
    QFETCH(QList<InfoTable>, tables);
    QFETCH(QString, html);
    QCOMPARE(HtmlTableWriter::toHtml(tables), html);
}

// In the tab-separated form every cell is followed by a tab and every row ends with a line feed,
// so an empty row is a bare line feed. Semicolons and quotes are written unquoted, an HTML cell is
// written verbatim, and the header gets no bold.
void TestExportDocument::csvForm() {
    InfoTable banner;
    banner.appendRow({InfoCell::textCell("Nord; \"Tresor\"")});
    banner.appendRow({});
    InfoTable mixed;
    mixed.appendRow(
        {InfoCell::htmlCell("<b>x</b>"), InfoCell::textCell(""), InfoCell::yesNoCell(1)});
    QCOMPARE(CsvTableWriter::toCsv({headedTable(), banner, mixed}),
             QStringLiteral("A\tB\t\nx\t1\t\ny\tNein\t\n"
                            "Nord; \"Tresor\"\t\n\n"
                            "<b>x</b>\t\tJa\t\n"));
    QCOMPARE(CsvTableWriter::toCsv({}), QString());
}

// Texts from a box in the tab-separated form: a tab or line break inside a text becomes a space,
// so every row stays one line; a text that a spreadsheet would run as a formula gets a leading
// apostrophe.
void TestExportDocument::csvKeepsRowsAndFormulasOut_data() {
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("written"); // the name cell as written
    QTest::newRow("formula") << "=HYPERLINK(\"http://x\";\"y\")"
                             << "'=HYPERLINK(\"http://x\";\"y\"), Jörg";
    QTest::newRow("plus") << "+49 Tresor"
                          << "'+49 Tresor, Jörg";
    QTest::newRow("minus") << "-2+3"
                           << "'-2+3, Jörg";
    QTest::newRow("at sign") << "@SUMME(A1:A9)"
                             << "'@SUMME(A1:A9), Jörg";
    QTest::newRow("tab, carriage return and line feed") << "Mül\tler\r\nX"
                                                        << "Mül ler  X, Jörg";
    // The line feed becomes a space, and the apostrophe still goes in front of the cell.
    QTest::newRow("line feed before a formula") << "\n=1+1"
                                                << "' =1+1, Jörg";
    // A sign that does not open the cell needs no apostrophe.
    QTest::newRow("signs inside a name") << "Meier-Lüdenscheid+Co"
                                         << "Meier-Lüdenscheid+Co, Jörg";
}

// The same export is built once with a harmless name and once with the case's name. The line and
// tab counts must match, which shows the name added no row or column.
void TestExportDocument::csvKeepsRowsAndFormulasOut() {
    QFETCH(QString, lastName);
    QFETCH(QString, written);
    LockMember m = member(4711, 5, {2});
    const QString plain =
        CsvTableWriter::toCsv(OverviewDocument::build({system("Nord", 1, QList<LockMember>{m})}));
    m.lastName = lastName;
    const QString csv =
        CsvTableWriter::toCsv(OverviewDocument::build({system("Nord", 1, QList<LockMember>{m})}));
    // The member row is the last line of the export, and it ends with the summary for lock one.
    QVERIFY2(csv.endsWith("\n4711\t" + written + "\t5\tCode\t\n"), qPrintable(csv));
    QCOMPARE(csv.count(QLatin1Char('\n')), plain.count(QLatin1Char('\n'))); // one line a row
    QCOMPARE(csv.count(QLatin1Char('\t')), plain.count(QLatin1Char('\t')));
}

// Server name and version come from the box as well; numbers (negative ones too) and the
// console's own texts ("-" for no lock user) are written as they are.
void TestExportDocument::csvKeepsNumbersAndOwnTexts() {
    ExportLockSnapshot snap =
        system("=Tresor", 1, QList<LockMember>{member(4711, -1, {2}), member(12, -2)});
    snap.status.version = QStringLiteral("-3.1");
    snap.status.login.host = QStringLiteral("tresor.example");
    const QStringList lines = CsvTableWriter::toCsv(OverviewDocument::build({snap})).split('\n');
    // The overview row guards the server name and version, while the lock count and the console's
    // own texts stay bare.
    QVERIFY(lines.contains("'=Tresor\ttresor.example\t1\t'-3.1\tTX42\t17\t"));
    QVERIFY(lines.contains("'=Tresor\t"));
    QVERIFY(lines.contains("Schlossbezeichnung\t'=Tresor\t"));
    QVERIFY(lines.contains("Software Version\t'-3.1\t"));
    // The "-" that the console writes for no lock user stays bare. Right 2 is not admin, so no
    // summary follows.
    QVERIFY(lines.contains("4711\tMüller, Jörg\t-\t"));
    // A negative lock user is a number cell, so it is not guarded even though it starts with a
    // minus.
    QVERIFY(lines.contains("12\tMüller, Jörg\t-2\t"));
}

// The streaming writers encode cells straight into UTF-8: the bytes are exactly the text form's
// UTF-8, for every width of character and with the same break and formula rules.
void TestExportDocument::csvBytesEqualText_data() {
    QTest::addColumn<QString>("text");
    // cellStart tells the writers whether the text begins a cell. Only then can the formula guard
    // apply.
    QTest::addColumn<bool>("cellStart");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("ASCII") << QStringLiteral("Tresor 7") << true;
    QTest::newRow("two-byte letters") << QString::fromUtf8("Özdemir, Jürgen Weiß") << true;
    QTest::newRow("three-byte letters") << QString::fromUtf8("€ 5 – ≥ 3") << false;
    QTest::newRow("outside the basic plane") << QString::fromUtf8("Tresor 🔒 𝔄") << true;
    // Whatever toUtf8 makes of lone surrogates, the byte writer must produce the same bytes.
    QTest::newRow("lone surrogates") << QString(QChar(0xd800)) + "a" + QChar(0xdc00) << true;
    QTest::newRow("breaks") << QStringLiteral("a\tb\r\nc") << true;
    QTest::newRow("formula from a box") << QStringLiteral(" \n=1+1") << true;
    QTest::newRow("a sign alone") << QStringLiteral("-") << true;
    // The text continues a cell that has already begun, so no guard applies to the minus.
    QTest::newRow("a sign going on, cell already begun") << QStringLiteral("-1") << false;
}

// Both writers append after the same "x\t" prefix. The bytes must then equal the UTF-8 of the text
// form, including any guard or break replacement.
void TestExportDocument::csvBytesEqualText() {
    QFETCH(QString, text);
    QFETCH(bool, cellStart);
    QString asText = QStringLiteral("x\t");
    CsvTableWriter::appendText(asText, text, cellStart);
    QByteArray asBytes = "x\t";
    CsvTableWriter::appendUtf8(asBytes, text, cellStart);
    QCOMPARE(asBytes, asText.toUtf8());
}

void TestExportDocument::largePersonnelNumberSurvivesEveryForm() {
    // This gives 3 · 4294967296 + 17 = 12884901905, which a 32-bit truncation would change.
    const qint64 big = Q_INT64_C(4294967296) * 3 + 17; // above 2^32
    const QList<InfoTable> tables =
        OverviewDocument::build({system("Nord", 1, QList<LockMember>{member(big, 1, {2})})});
    const QString digits = QString::number(big);
    QVERIFY(HtmlTableWriter::toHtml(tables).contains("<td align = right><font color=BLACK size=2>" +
                                                     digits + "</font></td>"));
    // In the CSV form the number is bare, followed by the name, lock user 1 and the "Code"
    // summary.
    QVERIFY(CsvTableWriter::toCsv(tables).contains("\n" + digits + "\tMüller, Jörg\t1\tCode\t\n"));
}

// No GUI application object is needed here. The moc include supplies the code for the Q_OBJECT
// class defined in this file.
QTEST_GUILESS_MAIN(TestExportDocument)
#include "tst_exportdocument.moc"
