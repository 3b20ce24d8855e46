/*
 * Tests Base64::decode and the text field of DvSysConfStruct. Each case goes through decoded(),
 * which returns a QByteArray. The decode rows show that decoding stops at '=' or at any character
 * outside the standard alphabet, including whitespace, '-', '_', 8-bit bytes and NUL. A tail of
 * two or three characters yields one or two bytes, and a single leftover character yields none.
 * roundTrip checks the decoder against Qt's own encoder, configurationRecord checks 484-byte
 * records by size and byte sum, and systemLineText checks that the 16-byte system line ends at its
 * first NUL.
 */
#include "api/Base64.h"
#include "api/DvSysConfStruct.h"

#include <QRandomGenerator>
#include <QtTest>

#include <numeric>

namespace {

// The size is passed explicitly so that decoded zero bytes are kept, instead of the array ending
// at the first NUL.
QByteArray decoded(const QByteArray &text) {
    const std::string out = Base64::decode(text.toStdString());
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

quint32 byteSum(const QByteArray &bytes) {
    // Each char is widened as unsigned before it is added, so 0xff counts as 255 rather than -1.
    return std::accumulate(bytes.begin(), bytes.end(), quint32(0),
                           [](quint32 sum, char c) { return sum + static_cast<quint8>(c); });
}

} // namespace

class TestBase64 : public QObject {
    Q_OBJECT

private slots:
    // An invalid first character gives empty output, so anything already decoded is what survives
    // a bad character later on.
    void decode_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("one group") << QByteArray("TWFu") << QByteArray("Man");
        QTest::newRow("both extra characters") << QByteArray("+/+/") << QByteArray("\xfb\xff\xbf");
        QTest::newRow("three-character tail") << QByteArray("TWFuTWE") << QByteArray("ManMa");
        QTest::newRow("two-character tail") << QByteArray("TWFuTQ") << QByteArray("ManM");
        QTest::newRow("lone trailing character") << QByteArray("TWFuT") << QByteArray("Man");
        QTest::newRow("padding ends the data") << QByteArray("TWE=") << QByteArray("Ma");
        QTest::newRow("text after = ignored") << QByteArray("TQ==TWFu") << QByteArray("M");
        QTest::newRow("line break ends the data")
            << QByteArray("TWFuTWFu\nTWFu") << QByteArray("ManMan");
        QTest::newRow("CR LF ends the data") << QByteArray("TWFu\r\nTWFu") << QByteArray("Man");
        QTest::newRow("space ends the data") << QByteArray("TWFu TWFu") << QByteArray("Man");
        QTest::newRow("URL-safe characters are not in the alphabet")
            << QByteArray("TWFu-_") << QByteArray("Man");
        QTest::newRow("8-bit character ends the data")
            << QByteArray("TWFu\xc3\xa4TWFu") << QByteArray("Man");
        QTest::newRow("NUL ends the data") << QByteArray("TWFu\0TWFu", 9) << QByteArray("Man");
        QTest::newRow("invalid first character") << QByteArray("*TWFu") << QByteArray();
    }
    void decode() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(decoded(text), bytes);
    }

    // Every byte value and every tail length, against Qt's encoder.
    void roundTrip() {
        // Lengths 0 to 256 cover every tail length (length mod 3) and every byte value in the
        // data.
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            all[i] = static_cast<char>(i);
        for (int length = 0; length <= 256; ++length) {
            const QByteArray bytes = all.left(length);
            QCOMPARE(decoded(bytes.toBase64()), bytes);
        }
        auto *random = QRandomGenerator::global();
        for (int run = 0; run < 50; ++run) {
            // Random lengths up to 1999 are encoded without trailing '=', because the decoder must
            // also accept unpadded tails.
            QByteArray bytes(random->bounded(2000), Qt::Uninitialized);
            for (char &c : bytes)
                c = static_cast<char>(random->bounded(256));
            QCOMPARE(decoded(bytes.toBase64(QByteArray::OmitTrailingEquals)), bytes);
        }
    }

    // Configuration records as the box sends them: size and byte sum after decoding.
    void configurationRecord_data() {
        QTest::addColumn<char>("fill");
        QTest::addColumn<quint32>("sum");
        QTest::newRow("all zero") << char(0) << quint32(0);
        QTest::newRow("all 255") << char(0xff) << quint32(123420);
        QTest::newRow("all 128") << char(0x80) << quint32(61952);
    }
    void configurationRecord() {
        QFETCH(char, fill);
        QFETCH(quint32, sum);
        // 484 bytes survive decoding unchanged: 484 × 255 = 123420 and 484 × 128 = 61952, so a
        // lost byte or a changed high bit would change the sum.
        const QByteArray record = decoded(QByteArray(484, fill).toBase64());
        QCOMPARE(record.size(), 484);
        QCOMPARE(byteSum(record), sum);
    }

    void systemLineText_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("16 characters, no NUL")
            << QByteArray("Tresor Filiale 1") << QByteArray("Tresor Filiale 1");
        // Only the bytes before the embedded NUL count; the "Tresor 123" after it must not appear.
        QTest::newRow("NUL after 5") << QByteArray("Haupt\0Tresor 123", 16) << QByteArray("Haupt");
        QTest::newRow("NUL first") << QByteArray(16, '\0') << QByteArray();
    }
    void systemLineText() {
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, text);
        DvSysConfStruct record;
        // Non-zero neighbours: the text must neither start early nor run past its 16 bytes.
        record.bytes.fill(0x41);
        // The field is copied at the systemLine offset, over bytes that are otherwise 0x41.
        std::copy(field.begin(), field.end(), record.bytes.begin() + DvSysConfStruct::systemLine);
        QCOMPARE(record.systemLineText(), text);
    }
};

QTEST_GUILESS_MAIN(TestBase64)
#include "tst_base64.moc"
