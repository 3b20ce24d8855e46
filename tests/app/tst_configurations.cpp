/*
 * Tests the settings singleton against an isolated native QSettings store. Each test starts from
 * an emptied store and an emptied password store. It then writes raw keys or calls the setters,
 * and checks both what the getters return and which keys lie in the store. Raw writes go through
 * the same QSettings object the singleton reads, so a test can plant malformed or leftover keys.
 * Data-driven rows cover host lists and their length key, standard rights saved as "id_lock" keys,
 * and certificate pins keyed by host and port. They also cover the template password, which must
 * reach the password store and never the settings file.
 */
#include "TestSupport.h"
#include "settings/Configurations.h"
#include "settings/StdPasswordStore.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

using RawValues = QList<QPair<QString, QVariant>>;
using HostEntries = QList<Configurations::HostEntry>;
using RightLists = QList<QList<int>>;

// Registering the aliases lets QTest::addColumn and QFETCH carry these list types as column data.
Q_DECLARE_METATYPE(RawValues)
Q_DECLARE_METATYPE(HostEntries)
Q_DECLARE_METATYPE(RightLists)

namespace {

// Hands back the singleton's own QSettings, so raw writes and reads here see exactly what the
// getters and setters see.
QSettings &store() {
    return Configurations::instance().settings();
}

// Pairs are written in list order, so a repeated key ends with its last value. Each value keeps
// its QVariant type, which lets a row store the host length as text or as an int.
void writeRaw(const RawValues &values) {
    for (const auto &[key, value] : values)
        store().setValue(key, value);
}

// Keys under `group`, with their values, as they lie in the store.
QMap<QString, QString> group(const QString &name) {
    QMap<QString, QString> entries;
    for (const QString &key : store().allKeys()) {
        // The trailing slash keeps top-level keys such as "hostLength" out of group "hosts".
        // Values are compared as text, so an int 1 and the string "1" both read as "1".
        if (key.startsWith(name + QLatin1Char('/')))
            entries.insert(key, store().value(key).toString());
    }
    return entries;
}

// Syncs first so pending writes reach the file. An unopenable file gives empty bytes, which the
// positive contains check in the password test then catches.
QByteArray settingsFileBytes() {
    store().sync();
    QFile file(store().fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Copies at most three lock lists into the fixed rights array. Extra lists are dropped and missing
// ones stay empty, so {{1}} grants id 1 on the first lock only.
StdRights makeRights(const RightLists &lists, const QString &password = QString()) {
    StdRights rights;
    for (int lock = 0; lock < 3 && lock < lists.size(); ++lock)
        rights.rights[static_cast<size_t>(lock)] = lists.at(lock);
    rights.password = password;
    return rights;
}

} // namespace

class TestConfigurations : public QObject {
    Q_OBJECT

private slots:
    // Isolation is set up once here; per-test emptying happens in init.
    void initTestCase() { LwTest::isolateSettings(); }

    void init() {
        // Both stores are emptied before every test and every data row, so no key or password
        // carries over from one row to the next.
        store().clear();
        Configurations::instance().passwordStore().remove();
    }

    void storeIsTheIsolatedNativeStore() {
        QCOMPARE(store().organizationName(), QStringLiteral("Kestrion GmbH"));
        QCOMPARE(store().applicationName(), QStringLiteral("Lockwarden Studio"));
        QCOMPARE(store().format(), QSettings::NativeFormat);
        QCOMPARE(store().scope(), QSettings::UserScope);
        // Calling isolateSettings again yields the isolated location, and the store's file must
        // lie under it rather than in the user's real settings.
        const QString isolated = LwTest::isolateSettings();
        QVERIFY2(store().fileName().startsWith(isolated), qPrintable(store().fileName()));
        // instance() must return the same object each time, since every test reads through it.
        QCOMPARE(&Configurations::instance(), &Configurations::instance());
    }

    void emptyStoreReadsZeroAndEmpty() {
        Configurations &c = Configurations::instance();
        QCOMPARE(c.windowSize(), QSize(0, 0));
        QCOMPARE(c.hostList(), QStringList());
        QCOMPARE(c.listName(), QString());
        QCOMPARE(c.orvalisHost(), QString());
        QCOMPARE(c.lastLoginId(), qint64(0));
        QCOMPARE(c.loadHostDirectory(), QString());
        const StdRights rights = c.readStdRights();
        for (const QList<int> &lock : rights.rights)
            QVERIFY(lock.isEmpty());
        QCOMPARE(rights.password, QString());
        QCOMPARE(c.trustedCertificate(QStringLiteral("10.0.0.7"), 443), QByteArray());
        // Unlike the other getters, the auth value falls back to a fixed non-empty default when
        // nothing is stored.
        QCOMPARE(c.orvalisAuth(), QStringLiteral("tqwzrkmJdLoX"));
        // Reading writes nothing.
        QCOMPARE(store().allKeys(), QStringList());
    }

    void simpleValuesRoundTrip() {
        Configurations &c = Configurations::instance();
        c.saveWindowSize(1280, 800);
        c.setListName(QStringLiteral("Filialen Süd"));
        c.setOrvalisHost(QStringLiteral("staff.example:8080"));
        // This is 2^53 + 1. Passing through a double would turn it into 9007199254740992, so the
        // exact comparison below proves the value is kept as a 64-bit integer.
        c.setLastLoginId(Q_INT64_C(9007199254740993)); // beyond a double's exact range
        c.setLoadHostDirectory(QStringLiteral("/home/admin/Listen mit Ä"));
        c.setOrvalisAuth(QStringLiteral("anderes"));

        QCOMPARE(c.windowSize(), QSize(1280, 800));
        QCOMPARE(c.listName(), QStringLiteral("Filialen Süd"));
        QCOMPARE(c.orvalisHost(), QStringLiteral("staff.example:8080"));
        QCOMPARE(c.lastLoginId(), Q_INT64_C(9007199254740993));
        QCOMPARE(c.loadHostDirectory(), QStringLiteral("/home/admin/Listen mit Ä"));
        QCOMPARE(c.orvalisAuth(), QStringLiteral("anderes"));
        // Checks the key names as they lie in the store: the window size is split into two keys
        // under "window", and the login id sits under "lastLgInId".
        QCOMPARE(store().value("window/xSize").toInt(), 1280);
        QCOMPARE(store().value("window/ySize").toInt(), 800);
        QCOMPARE(store().value("ListName").toString(), QStringLiteral("Filialen Süd"));
        QCOMPARE(store().value("OrvalisHost").toString(), QStringLiteral("staff.example:8080"));
        QCOMPARE(store().value("lastLgInId").toLongLong(), Q_INT64_C(9007199254740993));
        QCOMPARE(store().value("loadHostDirectory").toString(),
                 QStringLiteral("/home/admin/Listen mit Ä"));

        // Everything is on disk, not only in the object.
        store().sync();
        // A separate QSettings opened by organization and application name alone reads what sync
        // put on disk.
        QSettings second(QStringLiteral("Kestrion GmbH"), QStringLiteral("Lockwarden Studio"));
        QCOMPARE(second.value("lastLgInId").toLongLong(), Q_INT64_C(9007199254740993));
        QCOMPARE(second.value("ListName").toString(), QStringLiteral("Filialen Süd"));
    }

    // "hostLength" alone decides how many entries come back. Absent positions read as empty
    // strings. Order follows the index in the key, not the write order. A length that is missing,
    // non-numeric or negative gives an empty list, while the text "2" counts as 2.
    void hostList_data() {
        QTest::addColumn<RawValues>("raw");
        QTest::addColumn<QStringList>("hosts");
        QTest::newRow("three announced, one present")
            << RawValues{{"hostLength", 3}, {"hosts/host0", "10.0.0.7"}}
            << QStringList{"10.0.0.7", "", ""};
        QTest::newRow("explicit port 443 read as stored")
            << RawValues{{"hostLength", 1}, {"hosts/host0", "10.0.0.7:443"}}
            << QStringList{"10.0.0.7:443"};
        QTest::newRow("in position order")
            << RawValues{{"hostLength", 3},
                         {"hosts/host2", "c.example"},
                         {"hosts/host0", "a.example:8443"},
                         {"hosts/host1", "b.example"}}
            << QStringList{"a.example:8443", "b.example", "c.example"};
        QTest::newRow("entries beyond the length ignored")
            << RawValues{{"hostLength", 1}, {"hosts/host0", "a"}, {"hosts/host1", "b"}}
            << QStringList{"a"};
        QTest::newRow("no length, no hosts") << RawValues{{"hosts/host0", "a"}} << QStringList();
        QTest::newRow("length as text")
            << RawValues{{"hostLength", "2"}, {"hosts/host1", "b"}} << QStringList{"", "b"};
        QTest::newRow("length not a number")
            << RawValues{{"hostLength", "viele"}, {"hosts/host0", "a"}} << QStringList();
        QTest::newRow("negative length")
            << RawValues{{"hostLength", -4}, {"hosts/host0", "a"}} << QStringList();
    }
    void hostList() {
        QFETCH(RawValues, raw);
        QFETCH(QStringList, hosts);
        // Each row writes into a store that init has emptied, so only the planted keys are
        // present.
        writeRaw(raw);
        QCOMPARE(Configurations::instance().hostList(), hosts);
    }

    void hostListWithDamagedLengthStaysBounded() {
        // A length of two billion with no host keys must not produce that many empty entries; the
        // result stays at 65536 entries or fewer.
        writeRaw({{"hostLength", 2000000000}});
        QVERIFY(Configurations::instance().hostList().size() <= 65536);
    }

    void storeHostList_data() {
        QTest::addColumn<HostEntries>("entries");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("port 443 omitted, others appended")
            << HostEntries{{"10.0.0.7", 443}, {"10.0.0.7", 8443}, {"box.example", 80}}
            << QStringList{"10.0.0.7", "10.0.0.7:8443", "box.example:80"};
        QTest::newRow("port 0 kept") << HostEntries{{"box", 0}} << QStringList{"box:0"};
        QTest::newRow("empty list") << HostEntries{} << QStringList{};
    }
    void storeHostList() {
        QFETCH(HostEntries, entries);
        QFETCH(QStringList, stored);
        // An older, longer list must vanish completely.
        writeRaw({{"hostLength", 5},
                  {"hosts/host0", "old0"},
                  {"hosts/host3", "old3"},
                  {"hosts/host4", "old4"},
                  {"hosts/other", "stray"}});

        // The call must rewrite the whole "hosts" group: the planted host3, host4 and
        // "hosts/other" keys are absent from the expected map, so any leftover fails the
        // comparison.
        Configurations::instance().storeHostList(entries);

        QCOMPARE(store().value("hostLength").toInt(), stored.size());
        QMap<QString, QString> expected;
        for (int i = 0; i < stored.size(); ++i)
            expected.insert(QStringLiteral("hosts/host%1").arg(i), stored.at(i));
        QCOMPARE(group(QStringLiteral("hosts")), expected);
        // Reading back gives the stored text, so a host saved with port 443 returns without its
        // port.
        QCOMPARE(Configurations::instance().hostList(), stored);
    }

    void saveStdRights_data() {
        QTest::addColumn<RightLists>("saved");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<RightLists>("readBack");
        // Each granted id on a lock becomes the key "id_lock" with value "1", the lock counted
        // from 1. For example, rights {1, 2} on the second array slot give "1_2" and "2_2".
        QTest::newRow("admin and code on lock 2")
            << RightLists{{1}, {1, 2}, {1}} << QStringList{"1_1", "1_2", "2_2", "1_3"}
            << RightLists{{1}, {1, 2}, {1}};
        // Reading accepts ids 0 to 98 only. Ids 99 and 120 are still written as keys but are
        // dropped when read back, and the ids come back sorted.
        QTest::newRow("id 120 written, not read back")
            << RightLists{{}, {3, 120}, {}} << QStringList{"3_2", "120_2"}
            << RightLists{{}, {3}, {}};
        QTest::newRow("ids 0 and 98 read, 99 not")
            << RightLists{{0, 98, 99}, {}, {}} << QStringList{"0_1", "98_1", "99_1"}
            << RightLists{{0, 98}, {}, {}};
        QTest::newRow("read back in ascending order")
            << RightLists{{10, 2, 5}, {}, {9, 8}} << QStringList{"10_1", "2_1", "5_1", "9_3", "8_3"}
            << RightLists{{2, 5, 10}, {}, {8, 9}};
        QTest::newRow("nothing granted")
            << RightLists{{}, {}, {}} << QStringList{} << RightLists{{}, {}, {}};
    }
    void saveStdRights() {
        QFETCH(RightLists, saved);
        QFETCH(QStringList, keys);
        QFETCH(RightLists, readBack);
        // An older template (and a password from an older version) must be gone.
        writeRaw({{"stdRights/7_3", "1"}, {"stdRights/stdPasswd", "altesPasswort"}});

        Configurations &c = Configurations::instance();
        c.saveStdRights(makeRights(saved));

        QMap<QString, QString> expected;
        for (const QString &key : keys)
            expected.insert(QStringLiteral("stdRights/") + key, QStringLiteral("1"));
        QCOMPARE(group(QStringLiteral("stdRights")), expected);

        const StdRights rights = c.readStdRights();
        for (int lock = 0; lock < 3; ++lock)
            QCOMPARE(rights.rights[static_cast<size_t>(lock)], readBack.at(lock));
    }

    void grantedOnlyByTheInteger1_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("granted");
        // Only a value that reads as the integer 1 grants the right. "1.0", "1x", "true", "2", "0"
        // and the empty string all leave id 5 out.
        QTest::newRow("\"1\"") << QVariant("1") << true;
        QTest::newRow("int 1") << QVariant(1) << true;
        QTest::newRow("\"true\"") << QVariant("true") << false;
        QTest::newRow("\"2\"") << QVariant("2") << false;
        QTest::newRow("\"0\"") << QVariant("0") << false;
        QTest::newRow("empty") << QVariant("") << false;
        QTest::newRow("\"1.0\"") << QVariant("1.0") << false;
        QTest::newRow("\"1x\"") << QVariant("1x") << false;
    }
    void grantedOnlyByTheInteger1() {
        QFETCH(QVariant, value);
        QFETCH(bool, granted);
        // The "_2" suffix lands in rights[1]. The fixed "2_2" entry shows that a rejected value
        // drops only its own id, and the granted result {2, 5} also checks the ascending order.
        writeRaw({{"stdRights/5_2", value}, {"stdRights/2_2", "1"}});
        const StdRights rights = Configurations::instance().readStdRights();
        const QList<int> expected = granted ? QList<int>{2, 5} : QList<int>{2};
        QCOMPARE(rights.rights[1], expected);
        QVERIFY(rights.rights[0].isEmpty());
        QVERIFY(rights.rights[2].isEmpty());
    }

    void templatePasswordNeverInSettingsFile() {
        // The password holds characters such as +, &, =, %, ; and quotes. The raw file bytes are
        // searched for its plain word, not just the one key.
        const QString password = QStringLiteral("Tür+&=#%;'Geheim");
        Configurations &c = Configurations::instance();
        c.saveStdRights(makeRights({{1}, {1}, {1}}, password));

        const QByteArray bytes = settingsFileBytes();
        // Finding a rights key proves the bytes come from the file that was just written, so the
        // negative checks cannot pass on an empty or wrong file.
        QVERIFY(bytes.contains("1_1")); // the file is the one written
        QVERIFY(!bytes.contains("Geheim"));
        QVERIFY(!bytes.contains("stdPasswd"));
        QVERIFY(!store().contains(QStringLiteral("stdRights/stdPasswd")));

        // The password comes back through readStdRights from the password store, and reading it
        // must not copy it into the file.
        QCOMPARE(c.readStdRights().password, password);
        QVERIFY(!settingsFileBytes().contains("Geheim"));
    }

    void certificatePins_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QByteArray>("pin");
        QTest::addColumn<QByteArray>("stored");
        // A SHA-256 digest in hex is 64 lower-case characters; the second row passes it
        // upper-cased and expects it stored lower-cased.
        const QByteArray lower =
            QCryptographicHash::hash("cert", QCryptographicHash::Sha256).toHex();
        QTest::newRow("lower case kept") << "10.0.0.7" << 443 << lower << lower;
        QTest::newRow("upper case lowered") << "box.example" << 8443 << lower.toUpper() << lower;
    }
    void certificatePins() {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QByteArray, pin);
        QFETCH(QByteArray, stored);
        Configurations &c = Configurations::instance();
        c.setTrustedCertificate(host, port, pin);
        QCOMPARE(c.trustedCertificate(host, port), stored);
        QCOMPARE(store()
                     .value(QStringLiteral("trustedCertificates/%1_%2").arg(host).arg(port))
                     .toByteArray(),
                 stored);
        // A pin belongs to one host and port only.
        QCOMPARE(c.trustedCertificate(host, port + 1), QByteArray());
        // Neither the next port nor a host with an extra character finds the pin, so lookups match
        // the exact host and port.
        QCOMPARE(c.trustedCertificate(host + "x", port), QByteArray());
        // Replacing and clearing.
        const QByteArray other = QByteArray(64, 'a');
        c.setTrustedCertificate(host, port, other);
        QCOMPARE(c.trustedCertificate(host, port), other);
        // Setting an empty pin clears the entry, and the lookup then returns empty again.
        c.setTrustedCertificate(host, port, QByteArray());
        QCOMPARE(c.trustedCertificate(host, port), QByteArray());
    }
};

// Runs under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestConfigurations)
#include "tst_configurations.moc"
