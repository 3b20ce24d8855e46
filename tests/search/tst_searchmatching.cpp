// Search matching: folding (umlauts, ß, accents, case), every typed word against the start of
// a name part or a number, and the scan of a section of many people.
#include "locks/LockRowSnapshot.h"
#include "search/PersonIndex.h"
#include "search/SearchFolding.h"

#include <QtTest>

class TestSearchMatching : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a raw text with the fold it must give: ß and ẞ become ss, ligatures and
    // numeral forms split into plain letters, detachable accents are dropped, ł is only
    // lowercased, and digits and punctuation pass through.
    void folding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("umlauts") << QString::fromUtf8("ÖZDEMIR Jürgen Ärger")
                                 << QStringLiteral("ozdemir jurgen arger");
        QTest::newRow("sharp s") << QString::fromUtf8("Weiß STRAẞE")
                                 << QStringLiteral("weiss strasse");
        QTest::newRow("accents") << QString::fromUtf8("Renée Čapek Łukasz Ñúñez")
                                 << QString::fromUtf8("renee capek łukasz nunez");
        QTest::newRow("compatibility")
            << QString::fromUtf8("ﬁscher Ⅸ") << QStringLiteral("fischer ix");
        QTest::newRow("ascii") << QStringLiteral("Meyer (4712)") << QStringLiteral("meyer (4712)");
    }
    void folding() {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(SearchFolding::fold(text), folded);
    }

    void matching_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<qlonglong>("persNumber");
        QTest::addColumn<int>("lockUser");
        QTest::addColumn<bool>("matches");
        // The names are kept in variables so the rows below share one spelling of each.
        const QString oz = QString::fromUtf8("Özdemir");
        const QString weiss = QString::fromUtf8("Weiß");
        const QString double_ = QString::fromUtf8("Müller-Lüdenscheid");
        // clang-format off
        QTest::newRow("umlaut typed plain")  << "ozdemir"   << oz << "Ayşe" << 0LL << 3 << true;
        QTest::newRow("umlaut typed as is")  << QString::fromUtf8("Öz") << oz << "Ayşe" << 0LL << 3 << true;
        QTest::newRow("capitals")            << "OZDEM"     << oz << "Ayşe" << 0LL << 3 << true;
        QTest::newRow("cedilla first name")  << "ayse"      << oz << QString::fromUtf8("Ayşe") << 0LL << 3 << true;
        QTest::newRow("sharp s as ss")       << "weiss"     << weiss << "Karl" << 0LL << 3 << true;
        QTest::newRow("sharp s typed")       << QString::fromUtf8("weiß") << weiss << "Karl" << 0LL << 3 << true;
        // Folding happens before the prefix test, so "weis" is a prefix of the folded "weiss".
        QTest::newRow("prefix of ss")        << "weis"      << weiss << "Karl" << 0LL << 3 << true;
        // Words match only at the start of a name part, so a tail of the last name is no hit.
        QTest::newRow("inside a name")       << "demir"     << oz << "Ayşe" << 0LL << 3 << false;
        // The hyphen splits the name, so the second part "Lüdenscheid" folds to "ludenscheid" and
        // "luden" is a prefix of it.
        QTest::newRow("second name part")    << "luden"     << double_ << "Eva" << 0LL << 3 << true;
        QTest::newRow("personnel number")    << "4712"      << "Meyer" << "Jan" << 4712LL << 9 << true;
        // Brackets are separators, so "(4712)" reduces to the word 4712.
        QTest::newRow("number in brackets")  << "(4712)"    << "Meyer" << "Jan" << 4712LL << 9 << true;
        QTest::newRow("number prefix")       << "47"        << "Meyer" << "Jan" << 4712LL << 9 << true;
        QTest::newRow("number inside")       << "712"       << "Meyer" << "Jan" << 4712LL << 9 << false;
        // The lock user number 9 is searched like the personnel number, so "9" matches here.
        QTest::newRow("lock user number")    << "9"         << "Meyer" << "Jan" << 4712LL << 9 << true;
        // Personnel number 0 and lock user -1 leave no number that starts with 1.
        QTest::newRow("no lock user number") << "1"         << "Meyer" << "Jan" << 0LL << -1 << false;
        // The value needs more than 32 bits, so both the column and the key must be 64-bit.
        QTest::newRow("64-bit number")       << "9000000001" << "Meyer" << "Jan" << 9000000001LL << 9 << true;
        QTest::newRow("two words")           << "jan mey"   << "Meyer" << "Jan" << 4712LL << 9 << true;
        QTest::newRow("word and number")     << "meyer, 4712" << "Meyer" << "Jan" << 4712LL << 9 << true;
        // Both words must match: "jan" hits the first name, but "meier" is a prefix of neither
        // key.
        QTest::newRow("one word misses")     << "jan meier" << "Meyer" << "Jan" << 4712LL << 9 << false;
        QTest::newRow("no match")            << "schmidt"   << "Meyer" << "Jan" << 4712LL << 9 << false;
        // Punctuation and spaces leave no word, and a query with no words matches everyone.
        QTest::newRow("only punctuation")    << " ,;( "     << "Meyer" << "Jan" << 4712LL << 9 << true;
        // clang-format on
    }
    void matching() {
        QFETCH(QString, typed);
        QFETCH(QString, lastName);
        QFETCH(QString, firstName);
        QFETCH(qlonglong, persNumber);
        QFETCH(int, lockUser);
        QFETCH(bool, matches);
        // Between two other people, so a hit can only come from this person's own keys.
        const PersonIndex::Section section = PersonIndex::build(QList<PersonIndex::Person>{
            {QStringLiteral("Abel"), QStringLiteral("Zora"), {}, 1, 1, 1},
            {lastName, firstName, {}, persNumber, lockUser, 2},
            {QStringLiteral("Zuse"), QStringLiteral("Olaf"), {}, 2, 2, 3}});
        const QBitArray hits = PersonIndex::match(section, PersonIndex::query(typed));
        // The bit array has one bit per person, in build order, so bit 1 is the person under test.
        QCOMPARE(hits.size(), 3);
        QCOMPARE(hits.testBit(1), matches);
    }

    // A section of many people: exactly those whose keys match, words checked per person
    // (one word on one person and the other word on the next is no match).
    void sectionScan() {
        QList<PersonIndex::Person> people;
        for (int i = 0; i < 500; ++i) {
            // Odd i gets Größer and i divisible by 3 gets Bernd, so "grosser bern" should hit
            // exactly the odd multiples of 3: 3, 9, 15 and so on.
            people.append({i % 2 ? QString::fromUtf8("Größer") : QStringLiteral("Klein"),
                           i % 3 ? QStringLiteral("Anna") : QStringLiteral("Bernd"),
                           {},
                           10000 + i,
                           i + 1,
                           100 + i});
        }
        const PersonIndex::Section section = PersonIndex::build(people);
        QCOMPARE(section.size(), 500);
        const QBitArray hits = PersonIndex::match(section, PersonIndex::query("grosser bern"));
        for (int i = 0; i < 500; ++i)
            QCOMPARE(hits.testBit(i), i % 2 == 1 && i % 3 == 0);
        // No person carries both last names, so zero hits shows each word must match the same
        // person.
        QCOMPARE(PersonIndex::match(section, PersonIndex::query("klein grosser")).count(true), 0);
        // An empty query has no words and matches all 500.
        QCOMPARE(PersonIndex::match(section, PersonIndex::query("")).count(true), 500);
        // Only i = 499 has personnel number 10499. Every other number in the section is too short
        // or different, so exactly one hit.
        QCOMPARE(PersonIndex::match(section, PersonIndex::query("10499")).count(true), 1);
        // An empty section yields an empty bit array rather than an error.
        QVERIFY(PersonIndex::match(PersonIndex::Section(), PersonIndex::query("anna")).isEmpty());
    }

    // Typing on narrows: matching within what the shorter text matched gives the full result,
    // and only a refined text may be narrowed.
    void narrowing_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("refines");
        QTest::newRow("word grows") << "gr"
                                    << "grosser" << true;
        QTest::newRow("word added") << "anna"
                                    << "anna gr" << true;
        QTest::newRow("same text") << "klein"
                                   << "klein" << true;
        QTest::newRow("word shrinks") << "grosser"
                                      << "gro" << false;
        QTest::newRow("word replaced") << "anna"
                                       << "bernd" << false;
        QTest::newRow("word removed") << "anna gr"
                                      << "anna" << false;
        // An empty earlier text does not count as refined by a longer one.
        QTest::newRow("from nothing") << ""
                                      << "anna" << false;
    }
    void narrowing() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, refines);
        const PersonIndex::Query earlier = PersonIndex::query(before);
        const PersonIndex::Query later = PersonIndex::query(after);
        // refines takes the later query first and the earlier one second.
        QCOMPARE(PersonIndex::refines(later, earlier), refines);
        QList<PersonIndex::Person> people;
        for (int i = 0; i < 60; ++i) {
            people.append({i % 2 ? QString::fromUtf8("Größer") : QStringLiteral("Klein"),
                           i % 3 ? QStringLiteral("Anna") : QStringLiteral("Bernd"),
                           {},
                           20000 + i,
                           i + 1,
                           i});
        }
        const PersonIndex::Section section = PersonIndex::build(people);
        // matchWithin is only compared when refines is true. For other rows only the refines
        // verdict is checked.
        if (refines) {
            QCOMPARE(PersonIndex::matchWithin(section, later, PersonIndex::match(section, earlier)),
                     PersonIndex::match(section, later));
        }
    }

    // A poll result's lock users, in the order the tree shows them.
    void snapshotSection() {
        // The second member is copied from the first and keeps the first name Karl, so only the
        // last name tells the two apart.
        LockMember a;
        a.lastName = QString::fromUtf8("Weiß");
        a.firstName = QStringLiteral("Karl");
        a.id = 7;
        a.lockUser = 12;
        LockMember b = a;
        b.lastName = QStringLiteral("Brandt");
        b.id = 8;
        b.lockUser = 13;
        LockRowSnapshot snap;
        snap.users = {{a, {}, false, false}, {b, {}, false, false}};
        const PersonIndex::Section section = PersonIndex::build(snap);
        // Member ids come from the snapshot's users in their listed order, giving 7 then 8.
        QCOMPARE(section.memberIds, (QList<int>{7, 8}));
        // "weiss" finds the folded Weiß at index 0 but not Brandt at index 1.
        const QBitArray hits = PersonIndex::match(section, PersonIndex::query("weiss"));
        QVERIFY(hits.testBit(0));
        QVERIFY(!hits.testBit(1));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestSearchMatching)
#include "tst_searchmatching.moc"
