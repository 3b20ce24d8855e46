// The parsers of the lock API fed raw bytes: reply document, row fragments, API version and the
// configuration record check.
#include "api/Base64.h"
#include "api/LwApiVersion.h"
#include "api/LwConfigRecordCheck.h"
#include "api/LwReplyDocument.h"
#include "api/LwRowDecoder.h"

#include <QtTest>

namespace {

// Wraps the inner elements in an XML declaration and an apInterface root element.
QByteArray reply(const QByteArray &inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<apInterface>" + inner + "</apInterface>";
}

// Base64 output is ASCII, so the Latin-1 conversion keeps it byte for byte.
QString base64(const QByteArray &bytes) {
    return QString::fromLatin1(bytes.toBase64());
}

// Builds the check text the configuration record expects: the plain sum of all bytes as unsigned
// values, in decimal. The cast matters where char is signed, since 0xff would otherwise add -1.
// For example, 484 bytes of 0xff sum to 484 × 255 = 123420.
QString sumText(const QByteArray &bytes) {
    quint32 sum = 0;
    for (char c : bytes) {
        sum += static_cast<quint8>(c);
    }
    return QString::number(sum);
}

} // namespace

class TestReplyParsers : public QObject {
    Q_OBJECT

private slots:
    // Keys match element names regardless of case, and only direct children of the root count. The
    // first match wins, and a nested element's value is all its text joined. A body that fails to
    // parse is invalid, and every lookup on it gives an empty string.
    void lookup_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("text");
        QTest::newRow("VERSION finds version")
            << reply("<version>2.4</version>") << "VERSION" << true << "2.4";
        QTest::newRow("version finds VERSION")
            << reply("<VERSION>7.1</VERSION>") << "version" << true << "7.1";
        QTest::newRow("RC finds rc") << reply("<rc>3</rc>") << "RC" << true << "3";
        QTest::newRow("rc finds Rc") << reply("<Rc>2</Rc>") << "rc" << true << "2";
        QTest::newRow("Session finds SESSION")
            << reply("<SESSION>abc</SESSION>") << "Session" << true << "abc";
        QTest::newRow("first of two matches")
            << reply("<rc>1</rc><RC>2</RC>") << "rc" << true << "1";
        QTest::newRow("grandchildren are not values")
            << reply("<x><rc>5</rc></x>") << "rc" << true << "";
        QTest::newRow("text of nested elements joined")
            << reply("<data><a>1</a><b>2</b></data>") << "data" << true << "12";
        // Entity references are decoded once, so an escaped row fragment comes back as markup text
        // with &#252; turned into ü, ready for the row decoder.
        QTest::newRow("escaped fragment read as text")
            << reply("<data>&lt;row&gt;&lt;c&gt;M&#252;ller&lt;/c&gt;&lt;/row&gt;</data>") << "data"
            << true << QString::fromUtf8("<row><c>Müller</c></row>");
        QTest::newRow("CDATA") << reply("<data><![CDATA[<r/>]]></data>") << "data" << true
                               << "<r/>";
        QTest::newRow("missing element") << reply("<rc>0</rc>") << "session" << true << "";
        // A well-formed body with another root is still valid, but its children are not looked up.
        QTest::newRow("wrong root: parses, no values")
            << QByteArray("<reply><rc>0</rc></reply>") << "rc" << true << "";
        QTest::newRow("empty body") << QByteArray() << "rc" << false << "";
        QTest::newRow("not XML") << QByteArray("rc=0 garbage") << "rc" << false << "";
        QTest::newRow("truncated") << QByteArray("<apInterface><rc>0</rc>") << "rc" << false << "";
        QTest::newRow("content after root") << reply("<rc>0</rc>") + "<x/>"
                                            << "rc" << false << "";
        // The unclosed <p> and <br> make the error page malformed XML, so it is rejected like any
        // other non-XML body.
        QTest::newRow("HTML error page")
            << QByteArray("<html><body><p>502<br></body></html>") << "rc" << false << "";
    }
    void lookup() {
        QFETCH(QByteArray, body);
        QFETCH(QString, key);
        QFETCH(bool, valid);
        QFETCH(QString, text);
        const LwReplyDocument doc(body);
        QCOMPARE(doc.isValid(), valid);
        QCOMPARE(doc.text(key), text);
    }

    // The direct scan of plain replies must read every body exactly as the XML reader does:
    // near misses of the plain form, and every single-byte change of a real reply.
    void scanMatchesXmlReader_data() {
        // Each row is a body on which the fast scan for plain replies and the full XML reader must
        // agree. The rows are the plain form itself, plus near misses that differ from it by one
        // XML feature, encoding detail or trailing content.
        QTest::addColumn<QByteArray>("body");
        const QByteArray plain =
            reply("<rc>0</rc><session>a1B2-c3_d4.e5</session><data></data>"
                  "<serverName>Filiale Nord 7 (Haupteingang) \"A\"</serverName>");
        QTest::newRow("plain reply") << plain;
        QTest::newRow("no declaration") << QByteArray("<apInterface><rc>0</rc></apInterface>");
        QTest::newRow("whitespace around children")
            << QByteArray("<apInterface>\n  <rc>0</rc>\r\n\t<x>1</x>\n</apInterface>\n\n");
        QTest::newRow("other root") << QByteArray("<reply><rc>0</rc></reply>");
        QTest::newRow("empty root") << QByteArray("<apInterface></apInterface>");
        QTest::newRow("carriage return in text") << reply("<data>a\r\nb\rc</data>");
        QTest::newRow("reference") << reply("<data>a&amp;b</data>");
        QTest::newRow("undefined entity") << reply("<data>a&nbsp;b</data>");
        QTest::newRow("CDATA end in text") << reply("<data>a]]>b</data>");
        QTest::newRow("bracket in text") << reply("<data>a]b</data>");
        QTest::newRow("umlaut") << reply("<serverName>M\xc3\xbcnchen</serverName>");
        QTest::newRow("broken UTF-8") << reply("<serverName>M\xfcnchen</serverName>");
        QTest::newRow("control character") << reply("<data>a\x01b</data>");
        // The explicit length of 16 keeps the NUL and the bytes after it; a plain C string would
        // end at the NUL.
        QTest::newRow("NUL") << reply(QByteArray("<data>a\0b</data>", 16));
        QTest::newRow("attribute") << reply("<rc kind=\"x\">0</rc>");
        QTest::newRow("space in tag") << reply("<rc >0</rc >");
        QTest::newRow("empty element") << reply("<rc/><x>1</x>");
        QTest::newRow("comment") << reply("<!-- c --><rc>0</rc>");
        QTest::newRow("comment after root") << reply("<rc>0</rc>") + "<!-- c -->";
        QTest::newRow("mismatched end tag") << reply("<rc>0</RC>");
        QTest::newRow("mismatched root end") << QByteArray("<apInterface><rc>0</rc></apinterface>");
        QTest::newRow("text in root") << QByteArray("<apInterface>x<rc>0</rc></apInterface>");
        QTest::newRow("nested") << reply("<data><a>1</a>2</data>");
        QTest::newRow("namespace prefix") << reply("<a:rc>0</a:rc>");
        QTest::newRow("reserved name") << reply("<xmlrc>0</xmlrc>");
        QTest::newRow("digit first") << reply("<1rc>0</1rc>");
        QTest::newRow("other declaration")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><apInterface><rc>\xe4"
                          "</rc></apInterface>");
        QTest::newRow("declaration after space") << " " + plain;
        QTest::newRow("processing instruction") << reply("<?pi x?><rc>0</rc>");
        QTest::newRow("doctype") << QByteArray(
            "<!DOCTYPE apInterface><apInterface><rc>0</rc></apInterface>");
        QTest::newRow("byte order mark") << "\xef\xbb\xbf" + plain;
        QTest::newRow("truncated") << plain.left(plain.size() - 5);
        QTest::newRow("second root") << plain + "<apInterface/>";
        QTest::newRow("garbage after root") << plain + "x";
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("row page as the box writes it") << reply(
            "<rc>0</rc><data>&lt;row&gt;&lt;c&gt;1&lt;/c&gt;&lt;c&gt;M\xc3\xbcller &amp;amp; "
            "S\xc3\xb6hne&lt;/c&gt;&lt;c&gt;O'Brien&lt;/c&gt;&lt;c&gt;&lt;/c&gt;&lt;/row&gt;"
            "</data><finished>0</finished>");
        QTest::newRow("all predefined references")
            << reply("<data>&lt;&gt;&amp;&quot;&apos;</data>");
        QTest::newRow("character reference") << reply("<data>&#65;&#x42;</data>");
        QTest::newRow("lone ampersand") << reply("<data>a & b</data>");
        QTest::newRow("reference cut off") << reply("<data>a&amp</data>");
        QTest::newRow("byte order mark in text") << reply("<data>\xef\xbb\xbfx</data>");
        QTest::newRow("U+FFFE") << reply("<data>\xef\xbf\xbe</data>");
        QTest::newRow("replacement character") << reply("<data>\xef\xbf\xbd</data>");
        QTest::newRow("overlong UTF-8") << reply("<data>\xc0\xaf</data>");
        QTest::newRow("surrogate as UTF-8") << reply("<data>\xed\xa0\x80</data>");
        QTest::newRow("four-byte character") << reply("<data>\xf0\x9f\x94\x92</data>");
        QTest::newRow("UTF-8 cut off before the end tag") << reply("<data>\xc3</data>");
        QTest::newRow("C1 control character") << reply("<data>\xc2\x85</data>");
    }
    // Agreement means equal validity, equal root check and equal values. Checking all three stops
    // a scanner that reads the right values from a body the reader rejects from passing.
    void scanMatchesXmlReader() {
        QFETCH(QByteArray, body);
        auto same = [](const QByteArray &b) {
            const LwReplyDocument scanned(b);
            const LwReplyDocument read = LwReplyDocument::readByXmlReader(b);
            return scanned.isValid() == read.isValid() &&
                   scanned.hasApiRoot() == read.hasApiRoot() && scanned.values() == read.values();
        };
        QVERIFY(same(body));
        // Every byte replaced by a character that matters to XML, removed, or doubled.
        const QByteArray swaps = QByteArray("<>/&]?!=\"' \r\n\t\x7f\xc3x:-.0") + '\0';
        // Each position gets 22 replacements, one removal and one doubling, so every such
        // single-byte edit of each row is compared.
        for (qsizetype i = 0; i < body.size(); ++i) {
            for (char c : swaps) {
                QByteArray changed = body;
                changed[i] = c;
                // The failing body is shown percent-encoded, so control bytes and NULs stay
                // readable in the message.
                QVERIFY2(same(changed), changed.toPercentEncoding().constData());
            }
            QVERIFY2(same(QByteArray(body).remove(i, 1)), QByteArray::number(i).constData());
            QVERIFY2(same(QByteArray(body).insert(i, body[i])), QByteArray::number(i).constData());
        }
    }

    void numbers_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("zero is a valid number") << reply("<rc>0</rc>") << true << 0;
        QTest::newRow("positive") << reply("<rc>130</rc>") << true << 130;
        QTest::newRow("negative") << reply("<rc>-1</rc>") << true << -1;
        QTest::newRow("missing") << reply("") << false << 0;
        QTest::newRow("empty element") << reply("<rc/>") << false << 0;
        QTest::newRow("word") << reply("<rc>ok</rc>") << false << 0;
        QTest::newRow("hex is not base 10") << reply("<rc>0x1</rc>") << false << 0;
        QTest::newRow("trailing letters") << reply("<rc>1a</rc>") << false << 0;
        QTest::newRow("beyond int") << reply("<rc>99999999999</rc>") << false << 0;
    }
    void numbers() {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(int, value);
        // ok starts as the opposite of the expected result, so the test only passes if intValue
        // writes ok in every case.
        bool ok = !valid;
        // Only a whole base-10 text within int range is accepted. Anything else, including a
        // missing or empty element, gives 0 and false.
        QCOMPARE(LwReplyDocument(body).intValue(QStringLiteral("rc"), &ok), value);
        QCOMPARE(ok, valid);
    }

    // Each row element becomes one list holding the texts of its child elements, whatever their
    // tag names. Text, comments and processing instructions between them are skipped, <row/> gives
    // one empty row, and any malformed part discards every row.
    void rows_data() {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("two rows of three, any tag names")
            << "<row><c>1</c><x>M\u00fcller</x><c>Anna</c></row><r><a>2</a><b>O'Brien</b><c/></r>"
            << QList<QStringList>{{"1", QString::fromUtf8("Müller"), "Anna"}, {"2", "O'Brien", ""}};
        QTest::newRow("only element nodes count")
            << "text<!-- note --><row> <c>1</c> junk <?pi x?><c>2</c></row>\n"
            << QList<QStringList>{{"1", "2"}};
        QTest::newRow("row without columns") << "<row/>" << QList<QStringList>{{}};
        QTest::newRow("empty fragment") << "" << QList<QStringList>{};
        QTest::newRow("escaped ampersand and quote")
            << "<row><c>a &amp; b</c><c>&apos;x&apos;</c></row>"
            << QList<QStringList>{{"a & b", "'x'"}};
        // Parsing is all or nothing: the first row is well formed, yet it is not returned because
        // the second is broken.
        QTest::newRow("malformed gives no rows at all")
            << "<row><c>1</c></row><row><c>2</row>" << QList<QStringList>{};
        QTest::newRow("a stray end tag gives no rows") << "</data><row/>" << QList<QStringList>{};
    }
    void rows() {
        QFETCH(QString, fragment);
        QFETCH(QList<QStringList>, rows);
        QCOMPARE(LwRowDecoder::decode(fragment), rows);
    }

    // The direct scan of plain row fragments must give exactly the XML reader's rows: near misses
    // of the plain form, and every single-character change of a real page's fragment.
    void rowScanMatchesXmlReader_data() {
        // This is the same agreement check as for whole replies, run on row fragments. The page
        // mixes umlauts, every predefined reference and an empty column.
        QTest::addColumn<QString>("fragment");
        const QString page = QString::fromUtf8(
            "<row><c>1</c><c>M\u00fcller &amp; S\u00f6hne</c><c>O'Brien</c><c></c></row>"
            "<row><c>2</c><c>&lt;Gast&gt;</c><c>&quot;x&quot; &apos;y&apos;</c><c>3</c></row>");
        QTest::newRow("page as the box writes it") << page;
        QTest::newRow("whitespace between elements") << "\n <row>\t<c>1</c>\n</row> \n";
        QTest::newRow("carriage return between elements") << "<row>\r\n<c>1</c></row>";
        QTest::newRow("carriage return in text") << "<row><c>a\r\nb</c></row>";
        QTest::newRow("empty column element") << "<row><c/><c>1</c></row>";
        QTest::newRow("empty row element") << "<row/><row><c>1</c></row>";
        QTest::newRow("attribute") << "<row id=\"1\"><c>1</c></row>";
        QTest::newRow("nested column") << "<row><c><b>1</b>2</c></row>";
        QTest::newRow("text in a row") << "<row>x<c>1</c></row>";
        QTest::newRow("text between rows") << "<row><c>1</c></row>x";
        QTest::newRow("comment") << "<row><!-- c --><c>1</c></row>";
        QTest::newRow("CDATA") << "<row><c><![CDATA[a<b]]></c></row>";
        QTest::newRow("character reference") << "<row><c>&#65;</c></row>";
        QTest::newRow("unknown entity") << "<row><c>&nbsp;</c></row>";
        QTest::newRow("lone ampersand") << "<row><c>a & b</c></row>";
        QTest::newRow("mismatched end tag") << "<row><c>1</C></row>";
        QTest::newRow("unclosed row") << "<row><c>1</c>";
        QTest::newRow("stray end tag") << "</data><row><c>1</c></row>";
        QTest::newRow("control character") << QString::fromUtf8("<row><c>a\x01"
                                                                "b</c></row>");
        QTest::newRow("U+FFFE") << QStringLiteral("<row><c>") + QChar(0xfffe) +
                                       QStringLiteral("</c></row>");
        QTest::newRow("lone surrogate")
            << QStringLiteral("<row><c>a") + QChar(0xd800) + QStringLiteral("b</c></row>");
        QTest::newRow("paired surrogates")
            << QString::fromUtf8("<row><c>\xf0\x9f\x94\x92</c></row>");
        QTest::newRow("empty") << QString();
    }
    void rowScanMatchesXmlReader() {
        QFETCH(QString, fragment);
        // Both the rows and the ok flag must match, so a fragment that both decoders reject still
        // has to be reported as failed by each.
        auto same = [](const QString &f) {
            bool scannedOk = false;
            bool readOk = false;
            const QList<QStringList> scanned = LwRowDecoder::decode(f, &scannedOk);
            const QList<QStringList> read = LwRowDecoder::readByXmlReader(f, &readOk);
            return scannedOk == readOk && scanned == read;
        };
        QVERIFY(same(fragment));
        // Besides the ASCII set, the swaps add ; for references, ü as a non-ASCII letter, a lone
        // high surrogate and NUL.
        const QString swaps =
            QStringLiteral("<>/&]?!=\"' \r\n\t\x7fx:-.0;") + QChar(0xfc) + QChar(0xd800) + QChar(0);
        for (qsizetype i = 0; i < fragment.size(); ++i) {
            for (QChar c : swaps) {
                QString changed = fragment;
                changed[i] = c;
                QVERIFY2(same(changed), qPrintable(changed));
            }
            QVERIFY2(same(QString(fragment).remove(i, 1)), QByteArray::number(i).constData());
            QVERIFY2(same(QString(fragment).insert(i, fragment[i])),
                     QByteArray::number(i).constData());
        }
    }

    // A version is major.minor with both parts numeric, compared as numbers against 2.2. So 2.10
    // passes because 10 > 2, while 2.1 and 1.9 fail. A third part is allowed, but a bare major, an
    // empty minor or a non-numeric part is rejected.
    void apiVersion_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("2.2") << "2.2" << true;
        QTest::newRow("2.10 compares numerically") << "2.10" << true;
        QTest::newRow("3.0") << "3.0" << true;
        QTest::newRow("2.4.1") << "2.4.1" << true;
        QTest::newRow("2.1") << "2.1" << false;
        QTest::newRow("1.9") << "1.9" << false;
        QTest::newRow("bare 10") << "10" << false;
        QTest::newRow("bare 2") << "2" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("non-numeric major") << "x.5" << false;
        QTest::newRow("non-numeric minor") << "3.beta" << false;
        QTest::newRow("empty minor") << "3." << false;
    }
    void apiVersion() {
        QFETCH(QString, version);
        QFETCH(bool, accepted);
        QCOMPARE(LwApiVersion::accepted(version), accepted);
    }

    // The record is 484 bytes. The size text has to read 484, and the crc text must equal the byte
    // sum. The base64 text must decode to at least 484 bytes, of which only the first 484 are
    // summed and kept.
    void configRecord_data() {
        QTest::addColumn<QString>("structText");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("crc");
        QTest::addColumn<int>("code");

        const QByteArray zeros(484, '\0');
        const QByteArray full(484, '\xff');
        QByteArray mixed(484, '\0');
        for (int i = 0; i < mixed.size(); ++i) {
            // Gives varied byte values: byte i is the low eight bits of i × 37.
            mixed[i] = static_cast<char>((i * 37) & 0xff);
        }
        QTest::newRow("zero record, crc 0") << base64(zeros) << "484"
                                            << "0" << int(LwConfigRecordCheck::Accepted);
        QTest::newRow("all 255 sums to 123420") << base64(full) << "484"
                                                << "123420" << int(LwConfigRecordCheck::Accepted);
        QTest::newRow("mixed bytes")
            << base64(mixed) << "484" << sumText(mixed) << int(LwConfigRecordCheck::Accepted);
        QTest::newRow("crc off by one")
            << base64(mixed) << "484" << QString::number(sumText(mixed).toInt() + 1)
            << int(LwConfigRecordCheck::CrcMismatch);
        // The size is checked as text against 484, even though the data holds 484 bytes and the
        // crc 0 matches.
        QTest::newRow("size 483 with 484 bytes") << base64(zeros) << "483"
                                                 << "0" << int(LwConfigRecordCheck::SizeMismatch);
        QTest::newRow("size missing") << base64(zeros) << ""
                                      << "0" << int(LwConfigRecordCheck::SizeMismatch);
        QTest::newRow("short record claiming 484")
            << base64(full.left(400)) << "484" << sumText(full.left(400))
            << int(LwConfigRecordCheck::ShortRecord);
        // The first part encodes 240 bytes with no padding. The record comes out short although
        // the crc of all 484 bytes is given, so decoding yields fewer than 484 bytes once the line
        // break is met.
        QTest::newRow("line break cuts the record")
            << base64(full.left(240)) + "\n" + base64(full.mid(240)) << "484"
            << "123420" << int(LwConfigRecordCheck::ShortRecord);
        QTest::newRow("bytes beyond 484 are not summed")
            << base64(full + QByteArray(6, '\x01')) << "484"
            << "123420" << int(LwConfigRecordCheck::Accepted);
        // An empty text decodes to no bytes, which counts as a short record rather than a size
        // mismatch.
        QTest::newRow("empty struct") << ""
                                      << "484"
                                      << "0" << int(LwConfigRecordCheck::ShortRecord);
    }
    void configRecord() {
        QFETCH(QString, structText);
        QFETCH(QString, size);
        QFETCH(QString, crc);
        QFETCH(int, code);
        const LwConfigRecordCheck::Result result =
            LwConfigRecordCheck::check(structText, size, crc);
        // On acceptance the record holds the first 484 decoded bytes; on each rejection shown here
        // every byte of the record is zero.
        QCOMPARE(result.code, code);
        if (code == LwConfigRecordCheck::Accepted) {
            const std::string bytes = Base64::decode(structText.toStdString());
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(result.record.bytes.data()), 484),
                     QByteArray(bytes.data(), 484));
        } else {
            QVERIFY(std::all_of(result.record.bytes.begin(), result.record.bytes.end(),
                                [](uint8_t b) { return b == 0; }));
        }
    }
};

// Runs the tests on a core application without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestReplyParsers)
#include "tst_replyparsers.moc"
