// The lock list file format on bytes: the exact bytes written, every reading rule (line ends,
// header, short pieces, field count, type, quotes, duplicates, long lines), and the names taken
// from a file name.
#include "locks/LockListFile.h"

#include <QBuffer>
#include <QtTest>

namespace {

// The hosts a file gives when it is read from a device piece by piece, as the load command does.
QStringList readLikeDevice(const QByteArray &bytes) {
    // Mirrors the load command: the bytes go through a read-only QBuffer, and each piece readLine
    // returns is handed to one Reader in order before its hosts are taken.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LockListFile::Reader reader;
    // QIODevice::readLine writes at most one byte less than the size it is given and ends the
    // piece with a NUL, so this buffer yields pieces of at most PieceLimit bytes and a longer line
    // is split.
    char piece[LockListFile::PieceLimit + 1];
    // Each piece is copied by its count n rather than up to a NUL, so NUL bytes inside a line
    // survive; a count of zero or less ends the loop.
    for (qint64 n; (n = buffer.readLine(piece, sizeof piece)) > 0;)
        reader.addPiece(QByteArray(piece, n));
    return reader.hosts();
}

// The header write puts first and read discards: five tab-separated columns, the last one empty,
// ended by CR LF.
const QByteArray header = "Typ\tIP\tBezeichnung\tVersion\t\r\n";

} // namespace

class TestLockListFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesExactBytes();
    void writeThenRead();
    void read_data();
    void read();
    void hostileBytes();
    void names_data();
    void names();
};

void TestLockListFile::writesExactBytes() {
    const QStringList hosts = {LockListFile::hostSpec("10.0.0.1", 443),
                               LockListFile::hostSpec("10.0.0.2", 8443)};
    QCOMPARE(hosts, QStringList({"10.0.0.1", "10.0.0.2:8443"}));
    // After the header, each host line is type 5, the host and three empty fields, ended by CR LF.
    QCOMPARE(LockListFile::write(hosts), header + "5\t10.0.0.1\t\t\t\r\n"
                                                  "5\t10.0.0.2:8443\t\t\t\r\n");
    QCOMPARE(LockListFile::write({}), header);
    // Only the port decides: an empty host with port 0 still gives ":0".
    QCOMPARE(LockListFile::hostSpec("", 0), QStringLiteral(":0"));
    // UTF-8 without a byte order mark.
    QCOMPARE(LockListFile::write({"schloß-süd"}), header + "5\tschlo\xc3\x9f-s\xc3\xbc"
                                                           "d\t\t\t\r\n");
}

// The round trip keeps order and text exactly, including a space, non-ASCII letters and an empty
// host.
void TestLockListFile::writeThenRead() {
    const QStringList hosts = {"10.0.0.1", "10.0.0.2:8443", "schloß-süd.example", "a b", ""};
    // The empty host gives a piece of 6 bytes ("5", four separators): long enough to count.
    QCOMPARE(LockListFile::read(LockListFile::write(hosts)), hosts);
}

// Each row pairs raw bytes with the hosts expected in order; read checks the whole-buffer path and
// the piecewise path against the same row.
void TestLockListFile::read_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("hosts");

    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("header only") << header << QStringList();
    QTest::newRow("LF line ends")
        << QByteArray("Typ\tIP\tBezeichnung\tVersion\t\n5\t10.0.0.1\t\t\t\n5\t10.0.0.2\t\t\t\n")
        << QStringList({"10.0.0.1", "10.0.0.2"});
    // The unterminated last line still splits into four fields (5, x and two empty ones), so x
    // counts.
    QTest::newRow("last line without line end")
        << header + "5\t10.0.0.1\t\t\t\r\n5\tx\t\t" << QStringList({"10.0.0.1", "x"});
    QTest::newRow("mixed file") << header + "5\t\"10.0.0.1\"\t\t\t\r\n"
                                            "6\t10.0.0.2:8443\tFiliale\t2.4\t\r\n"
                                            "7\t10.0.0.3\t\t\t\r\n"
                                            "5\t10.0.0.1\t\t\t\r\n"
                                            "5a\t10.0.0.4\t\t\t\r\n"
                                            "5\t10.0.0.2:8443\t\t\t\r\n"
                                << QStringList({"10.0.0.1", "10.0.0.2:8443", "10.0.0.4"});
    // Only leading digits count, after an optional space or plus sign: " 5", "+6" and "05" pass,
    // while -5, x5, an empty type, 55 and the over-long number are not 5 or 6 and are dropped.
    QTest::newRow("type read like atoi")
        << header + " 5\ta\t\t\r\n+6\tb\t\t\r\n05\tc\t\t\r\n-5\td\t\t\r\nx5\te\t\t\r\n"
                    "\tf\t\t\r\n55\tg\t\t\r\n99999999999999999999999\th\t\t\r\n"
        << QStringList({"a", "b", "c"});
    // Every double quote is removed wherever it stands, so "a"b" gives ab; spaces are kept, so "
    // ab " is its own host; the third line, ab, repeats the first and is dropped.
    QTest::newRow("quotes anywhere, nothing trimmed")
        << header + "5\t\"a\"b\"\t\t\r\n5\t ab \t\t\r\n5\tab\t\t\r\n"
        << QStringList({"ab", " ab "});
    // Duplicates compare case-sensitively: both spellings stay, only the repeated first one goes.
    QTest::newRow("case-sensitive duplicates")
        << header + "5\tSchloss\t\t\r\n5\tschloss\t\t\r\n5\tSchloss\t\t\r\n"
        << QStringList({"Schloss", "schloss"});
    // Only the first line has four fields; the second has two and the third three, so both are
    // dropped.
    QTest::newRow("fewer than four fields")
        << header + "5\t10.0.0.1\t\t\r\n5\t10.0.0.2\r\n5\t10.0.0.3\t\r\n"
        << QStringList({"10.0.0.1"});
    // Nothing checks the header's content: the first counted line is thrown away whatever it
    // holds, here a valid host line.
    QTest::newRow("first counted line is the header")
        << QByteArray("5\t10.0.0.9\t\t\t\r\n5\t10.0.0.1\t\t\t\r\n") << QStringList({"10.0.0.1"});
    // Pieces of up to four bytes are not counted, so the header is still the first line.
    QTest::newRow("short pieces skipped")
        << QByteArray("\r\n\n123\n") + header + "\r\n5\ta\t\t\n5\t\t\t" << QStringList({"a"});
    QTest::newRow("UTF-8 host") << header + "5\tschlo\xc3\x9f\t\t\t\r\n" << QStringList({"schloß"});

    // A line longer than the piece limit is read in pieces, each one taken as a line.
    const QByteArray first = "5\tfirst\t\t";
    // The first line is padded with x to exactly PieceLimit bytes, so its first piece ends inside
    // the fourth field and still yields host first; the rest begins with type 5 and is read as its
    // own line, giving second.
    const QByteArray longLine =
        first + QByteArray(LockListFile::PieceLimit - first.size(), 'x') + "5\tsecond\t\t\t\r\n";
    QTest::newRow("long line in two pieces")
        << header + longLine << QStringList({"first", "second"});
    // One byte shorter, so with its newline the line is exactly PieceLimit bytes and arrives as
    // one piece; the next line is not merged into it.
    const QByteArray exact = first + QByteArray(LockListFile::PieceLimit - first.size() - 1, 'y');
    QTest::newRow("line of exactly the limit") << header + exact + "\n5\tnext\t\t\n"
                                               << QStringList({"first", "next"});
}

// Both paths must match the table, so the whole-buffer read and the piecewise Reader keep the same
// rules.
void TestLockListFile::read() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, hosts);
    QCOMPARE(LockListFile::read(bytes), hosts);
    QCOMPARE(readLikeDevice(bytes), hosts);
}

void TestLockListFile::hostileBytes() {
    // Broken UTF-8, NUL bytes, lone carriage returns and a huge line: read without harm.
    QByteArray bytes = header + QByteArrayLiteral("5\t\xff\xfe\x00\x01\t\t\r\n") +
                       QByteArray("5\r\r\r\r\r\t\t\t\r\n");
    // On the device path this 100000-tab line splits into many pieces, each with an empty type, so
    // none counts.
    bytes += QByteArray(100000, '\t') + "\n";
    // Each newline is a one-byte piece, too short to count.
    bytes += QByteArray(3000, '\n');
    bytes += "6\tok\t\t\r\n";
    const QStringList hosts = LockListFile::read(bytes);
    QCOMPARE(hosts, readLikeDevice(bytes));
    // Three hosts: the broken bytes, the empty host and ok.
    QCOMPARE(hosts.size(), 3);
    QCOMPARE(hosts.at(0).size(), 4); // two replacement characters, NUL, 0x01
    QCOMPARE(hosts.at(1), QString());
    QCOMPARE(hosts.at(2), QStringLiteral("ok"));
}

// The list name drops the directory and only the last extension; the directory is what comes
// before the last slash.
void TestLockListFile::names_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QString>("directory"); // "<keep>": the stored directory stays

    QTest::newRow("directory and extension") << "/data/Filiale Nord.csv"
                                             << "Filiale Nord"
                                             << "/data";
    QTest::newRow("two dots") << "/data/archiv.2024.csv"
                              << "archiv.2024"
                              << "/data";
    // A dot before the last slash is no extension, so the name keeps all of itself.
    QTest::newRow("dot only in the directory") << "/data.d/liste"
                                               << "liste"
                                               << "/data.d";
    QTest::newRow("no directory") << "liste.csv"
                                  << "liste"
                                  << "liste.csv";
    QTest::newRow("at the root") << "/liste.csv"
                                 << "liste"
                                 << "";
    // With nothing before the extension the list name is empty.
    QTest::newRow("extension only") << "/data/.csv"
                                    << ""
                                    << "/data";
    QTest::newRow("one character") << "x"
                                   << "x"
                                   << "<keep>";
}

// For "<keep>" directoryOf must return no value; otherwise it must return exactly the expected
// directory.
void TestLockListFile::names() {
    QFETCH(QString, fileName);
    QFETCH(QString, listName);
    QFETCH(QString, directory);
    QCOMPARE(LockListFile::listName(fileName), listName);
    const std::optional<QString> dir = LockListFile::directoryOf(fileName);
    if (directory == QLatin1String("<keep>")) {
        QVERIFY(!dir.has_value());
    } else {
        QVERIFY(dir.has_value());
        QCOMPARE(*dir, directory);
    }
}

// Runs without an application object, since only QBuffer and byte arrays are used.
QTEST_APPLESS_MAIN(TestLockListFile)
#include "tst_locklistfile.moc"
