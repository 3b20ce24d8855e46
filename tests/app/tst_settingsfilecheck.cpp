/*
 * Tests the check that drops settings lines QSettings would deserialise as serialised variants.
 * withoutSerialisedVariants works on raw file bytes, removes each such line with its line feed and
 * reports how many went; repair applies it to a file, rewrites the file only when something went,
 * and keeps the original under backupName. One test plants a bad line in the console's own
 * settings before Configurations reads them, one row table pins the spellings, and another lets
 * QSettings decide which values count.
 */
#include "TestSupport.h"
#include "settings/Configurations.h"
#include "settings/SettingsFileCheck.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

namespace {

// A serialised variant list declaring about 150 million elements in a few bytes: reading any
// key of its section made QSettings reserve gigabytes at once (a fuzzing finding).
const QByteArray hugeList = QByteArrayLiteral("@Variant(\\0\\0\\0\\t2\\0\\0\\0\\;x1)");

// A missing or unreadable file reads as empty bytes, so a missing backup makes the contains check
// fail instead of erroring.
QByteArray readFile(const QString &name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent directory first, since the isolated settings directory may not exist yet; a
// failed open or short write records a failure in the calling test.
void writeFile(const QString &name, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestSettingsFileCheck : public QObject {
    Q_OBJECT

private slots:
    // The console's own settings file holds the damaged entry before the console first reads
    // it: start-up must take it out, keep the rest and the original, and read the template.
    void initTestCase() {
        // Isolation comes before the file name is taken, so the name points into the isolated
        // location.
        LwTest::isolateSettings();
        const QString name =
            QSettings(QStringLiteral("Kestrion GmbH"), QStringLiteral("Lockwarden Studio"))
                .fileName();
        // Good rights keys surround the bad line: 1_1 comes back as rights[0] = {1} and 5_2 as
        // rights[1] = {5}, showing that the lines after the dropped one survive.
        writeFile(name, "[General]\nListName=Filialen Nord\n\n[stdRights]\n1_1=1\nzz=" + hugeList +
                            "\n5_2=1\n");
        const StdRights rights = Configurations::instance().readStdRights();
        QCOMPARE(rights.rights[0], QList<int>{1});
        QCOMPARE(rights.rights[1], QList<int>{5});
        QCOMPARE(Configurations::instance().listName(), QStringLiteral("Filialen Nord"));
        // The backup keeps the damaged line byte for byte, while the rewritten file no longer
        // holds the marker at all.
        QVERIFY(readFile(SettingsFileCheck::backupName(name)).contains(hugeList));
        QVERIFY(!readFile(name).contains("Variant"));
    }

    void dropsEveryVariantSpelling_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("plain") << "zz=" + hugeList << true;
        QTest::newRow("quoted") << "zz=\"" + hugeList + "\"" << true;
        QTest::newRow("hex escape") << QByteArray("zz=\\x40\\x56\\x61riant(\\0\\0\\0\\t)") << true;
        QTest::newRow("octal escape") << QByteArray("zz=\\100\\126ariant(\\0)") << true;
        QTest::newRow("list element") << "zz=a, " + hugeList << true;
        QTest::newRow("continued line") << QByteArray("zz=@Var\\\niant(\\0\\0\\0\\t)") << true;
        QTest::newRow("number") << QByteArray("hostLength=3") << false;
        QTest::newRow("host with port") << QByteArray("host0=lock-7.example:8443") << false;
        QTest::newRow("byte array") << QByteArray("k=@ByteArray(abc)") << false;
        QTest::newRow("section") << QByteArray("[stdRights]") << false;
        // mid(9) drops the nine characters of "@Variant(", so the same payload follows the
        // @DateTime( marker.
        QTest::newRow("date-time form") << "zz=@DateTime(" + hugeList.mid(9) << true;
        QTest::newRow("quoted equals sign in the key") << "\"a=b\"=" + hugeList << true;
        QTest::newRow("hex escape beyond 16 bits")
            << QByteArray("zz=\\x10040Variant(\\0\\0\\0\\t)") << true;
        QTest::newRow("escape read as nothing") << "zz=\\ " + hugeList << true;
        QTest::newRow("quotes inside the marker") << QByteArray("zz=@Var\"iant(\"\\0)") << true;
        // These three keep the word as text: without the at sign, inside a path, or after other
        // text in the value, QSettings does not deserialise it.
        QTest::newRow("list named after the word")
            << QByteArray("ListName=Variant (Nord).csv") << false;
        QTest::newRow("directory with the word")
            << QByteArray("loadHostDirectory=/srv/listen/Variant(alt)/Nord") << false;
        QTest::newRow("marker inside a text") << QByteArray("ListName=Liste @Variant(1)") << false;
    }

    void dropsEveryVariantSpelling() {
        QFETCH(QByteArray, line);
        QFETCH(bool, dropped);
        const QByteArray before = "[a]\nfirst=1\n";
        const QByteArray after = "\nlast=2\n";
        // Starts at -1 so that a count left unwritten cannot pass as 0.
        int count = -1;
        const QByteArray cleaned =
            SettingsFileCheck::withoutSerialisedVariants(before + line + after, &count);
        QCOMPARE(count, dropped ? 1 : 0);
        // A dropped line goes with its line feed: after.mid(1) removes the newline that ended it,
        // so the expected bytes are "[a]\nfirst=1\nlast=2\n".
        QCOMPARE(cleaned, dropped ? before + after.mid(1) : before + line + after);
    }

    // QSettings itself is the judge: an entry goes exactly when QSettings would deserialise it
    // (the payload here is a harmless variant holding the integer 5), in whatever spelling.
    void agreesWithQSettings_data() {
        QTest::addColumn<QByteArray>("value"); // PAYLOAD stands for the serialised bytes
        QTest::newRow("plain") << QByteArray("@Variant(PAYLOAD)");
        QTest::newRow("date-time form") << QByteArray("@DateTime(PAYLOAD)");
        QTest::newRow("quoted") << QByteArray("\"@Variant(PAYLOAD)\"");
        QTest::newRow("list element") << QByteArray("a, @Variant(PAYLOAD)");
        QTest::newRow("leading blanks") << QByteArray("  \t@Variant(PAYLOAD)");
        QTest::newRow("hex escape beyond 16 bits") << QByteArray("\\x10040Variant(PAYLOAD)");
        QTest::newRow("octal escapes") << QByteArray("\\100\\126ariant(PAYLOAD)");
        QTest::newRow("escapes read as nothing") << QByteArray("\\z\\x\\ @Variant(PAYLOAD)");
        QTest::newRow("continued line") << QByteArray("@Vari\\\r\nant(PAYLOAD)");
        QTest::newRow("escaped tab first") << QByteArray("\\t@Variant(PAYLOAD)");
        QTest::newRow("lower case") << QByteArray("@variant(PAYLOAD)");
        QTest::newRow("doubled at sign") << QByteArray("@@Variant(PAYLOAD)");
        QTest::newRow("marker after text") << QByteArray("Liste @Variant(PAYLOAD)");
        QTest::newRow("word without the at sign") << QByteArray("Variant (Nord).csv");
        QTest::newRow("byte array") << QByteArray("@ByteArray(PAYLOAD)");
    }
    void agreesWithQSettings() {
        QFETCH(QByteArray, value);
        const QByteArray payload = QByteArrayLiteral("\\0\\0\\0\\x2\\0\\0\\0\\x5");
        const QByteArray file =
            "[s]\nbefore=1\nk=" + value.replace("PAYLOAD", payload) + "\nafter=2\n";
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("judge.conf"));
        writeFile(name, file);
        const QVariant read = QSettings(name, QSettings::IniFormat).value("s/k");
        // Plain text, a comma list or an @ByteArray value come back as QString, QStringList or
        // QByteArray; any other type means QSettings deserialised the entry.
        const bool deserialised = read.metaType() != QMetaType::fromType<QString>() &&
                                  read.metaType() != QMetaType::fromType<QStringList>() &&
                                  read.metaType() != QMetaType::fromType<QByteArray>();
        int dropped = -1;
        const QByteArray cleaned = SettingsFileCheck::withoutSerialisedVariants(file, &dropped);
        QCOMPARE(dropped, deserialised ? 1 : 0);
        // The cleaned file must then equal the input with just the k line taken out.
        QCOMPARE(cleaned, deserialised ? QByteArray("[s]\nbefore=1\nafter=2\n") : file);
    }

    // Without a damaged entry the file is not touched (no rewrite, no backup).
    void leavesCleanFileAlone() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("clean.conf"));
        // CRLF line endings and an equals sign inside the value must survive untouched, since a
        // clean file is neither rewritten nor backed up.
        const QByteArray bytes = "[General]\r\nListName=A=B\r\n[hosts]\r\nhost0=x\r\n";
        writeFile(name, bytes);
        QCOMPARE(SettingsFileCheck::repair(name), 0);
        QCOMPARE(readFile(name), bytes);
        QVERIFY(!QFile::exists(SettingsFileCheck::backupName(name)));
        // A missing file counts as nothing dropped.
        QCOMPARE(SettingsFileCheck::repair(dir.filePath(QStringLiteral("missing.conf"))), 0);
    }

    // A repaired file reads through QSettings with every other key intact.
    void repairedFileReadsBack() {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("damaged.conf"));
        writeFile(name, "[stdRights]\n3_1=1\nbad=" + hugeList + "\nworse=a,\\x40Variant(\\0)\n");
        // Two lines go: the plain hugeList value and the list element spelled with a hex escape.
        QCOMPARE(SettingsFileCheck::repair(name), 2);
        const QSettings settings(name, QSettings::IniFormat);
        QCOMPARE(Configurations::stdRightsIn(settings).rights[0], QList<int>{3});
        // Only the surviving key remains, so nothing of the dropped lines reads back as a key.
        QCOMPARE(settings.allKeys(), QStringList{QStringLiteral("stdRights/3_1")});
    }
};

// GUI-less main, since nothing here needs pixmaps or a display.
QTEST_GUILESS_MAIN(TestSettingsFileCheck)
#include "tst_settingsfilecheck.moc"
