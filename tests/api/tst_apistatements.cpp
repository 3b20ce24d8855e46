// What the client builds for the box without a network: request URLs, SQL text and the member
// table decoded from result rows.
#include "api/LwMemberTable.h"
#include "api/LwRequestUrl.h"
#include "api/LwSqlStatements.h"

#include <QUrlQuery>
#include <QtTest>

class TestApiStatements : public QObject {
    Q_OBJECT

private slots:
    // Rows give the port, the query items and the expected encoded URL. The host and the session
    // text "S 1" are fixed in url(), so in every row with a query the space shows up as %20 after
    // session=.
    void url_data() {
        QTest::addColumn<int>("port");
        QTest::addColumn<LwRequestUrl::Items>("items");
        QTest::addColumn<QByteArray>("expected");
        // With no items the builder emits no query at all, not even session=, although url()
        // passes a session.
        QTest::newRow("port 80 is plain, no query for the hardware code")
            << 80 << LwRequestUrl::Items{} << QByteArray("http://127.0.0.1:80/lockwarden2.api");
        QTest::newRow("443 is https and keeps the port")
            << 443 << LwRequestUrl::Items{{"cmd", "9"}}
            << QByteArray("https://127.0.0.1:443/lockwarden2.api?session=S%201&cmd=9");
        // Each reserved character of the password is percent-encoded, and ü goes as its two UTF-8
        // bytes C3 BC, so a value holding & or = cannot split into further query items.
        QTest::newRow("every special character encoded")
            << 8443 << LwRequestUrl::Items{{"password", QString::fromUtf8("a+b&c=d#e%f;g'h ü")}}
            << QByteArray("https://127.0.0.1:8443/lockwarden2.api?session=S%201&password="
                          "a%2Bb%26c%3Dd%23e%25f%3Bg%27h%20%C3%BC");
    }
    void url() {
        QFETCH(int, port);
        QFETCH(LwRequestUrl::Items, items);
        QFETCH(QByteArray, expected);
        const QUrl url = LwRequestUrl::build("127.0.0.1", port, "S 1", items);
        QVERIFY(url.isValid());
        // toEncoded gives the exact wire bytes, so the comparison also fixes the item order:
        // session first, then the items in the order given.
        QCOMPARE(url.toEncoded(), expected);
    }

    void emptySessionStillSent() {
        const QUrl url = LwRequestUrl::build("127.0.0.1", 80, "", {{"cmd", "12"}});
        // An empty session still appears as an empty session= item ahead of the command.
        QCOMPARE(url.query(QUrl::FullyEncoded), QStringLiteral("session=&cmd=12"));
    }

    void sqlValues_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("apostrophe") << "O'Brien";
        QTest::newRow("arg markers stay literal") << "%1 %2 %8";
        QTest::newRow("quote trick") << "x', ACTIVE = 1 --";
        QTest::newRow("umlauts") << QString::fromUtf8("Weiß-Jäger");
    }
    void sqlValues() {
        QFETCH(QString, name);
        LockMember m;
        m.lastName = name;
        m.firstName = "Anna";
        m.title = "Dr.";
        m.id = 12;
        m.lockUser = 4;
        m.oneOpen = 1;
        m.active = 1;
        // A personnel number above the 32-bit range must come out in full in both statements.
        m.persNumber = 9000000001234LL;
        // The expected literal doubles every apostrophe and wraps the name in single quotes:
        // O'Brien becomes 'O''Brien'. The quote-trick row thus stays one string literal, and the
        // %1 %2 %8 row shows that the markers are not substituted.
        const QString quoted = "'" + QString(name).replace("'", "''") + "'";
        QCOMPARE(LwSqlStatements::insertMember(m),
                 "INSERT INTO MEMBERS (LASTNAME, FIRSTNAME, TITLE, ONEOPEN, ACTIVE, PERSNUMBER, "
                 "LOCKUSER, ID) VALUES (" +
                     quoted + ", 'Anna', 'Dr.', 1, 1, 9000000001234, 4, 12)");
        QCOMPARE(LwSqlStatements::updateMember(m),
                 "UPDATE MEMBERS SET LASTNAME = " + quoted +
                     ", FIRSTNAME = 'Anna', TITLE = 'Dr.', ONEOPEN = 1, ACTIVE = 1, "
                     "PERSNUMBER= 9000000001234, LOCKUSER = 4 WHERE ID = 12");
    }

    void rightsInsert_data() {
        QTest::addColumn<QList<int>>("lock1");
        QTest::addColumn<QList<int>>("lock2");
        QTest::addColumn<QList<int>>("lock3");
        QTest::addColumn<int>("locks");
        QTest::addColumn<QString>("values");
        QTest::newRow("one right on lock 2 of two")
            << QList<int>{} << QList<int>{3} << QList<int>{} << 2 << "(7, 103)";
        QTest::newRow("all locks") << QList<int>{1, 2} << QList<int>{5} << QList<int>{10} << 3
                                   << "(7, 1), (7, 2), (7, 105), (7, 210)";
        QTest::newRow("locks past the third use the third list")
            << QList<int>{} << QList<int>{} << QList<int>{8} << 5 << "(7, 208), (7, 308), (7, 408)";
        QTest::newRow("lists beyond numberOfLocks ignored")
            << QList<int>{2} << QList<int>{2} << QList<int>{2} << 1 << "(7, 2)";
        QTest::newRow("empty template") << QList<int>{} << QList<int>{} << QList<int>{} << 3 << "";
        QTest::newRow("no locks") << QList<int>{2} << QList<int>{} << QList<int>{} << 0 << "";
    }
    // Member id 7 is fixed. Each right r on lock L, counted from 1, becomes RIGHTID (L-1)*100 + r,
    // so right 10 on lock 3 gives 210. Locks past the third reuse the third list, so {8} with five
    // locks gives 208, 308 and 408.
    void rightsInsert() {
        QFETCH(QList<int>, lock1);
        QFETCH(QList<int>, lock2);
        QFETCH(QList<int>, lock3);
        QFETCH(int, locks);
        QFETCH(QString, values);
        StdRights rights;
        rights.rights = {lock1, lock2, lock3};
        const QString sql = LwSqlStatements::insertRights(7, rights, locks);
        // When no right applies, the builder returns an empty string rather than an INSERT without
        // values.
        QCOMPARE(sql, values.isEmpty()
                          ? QString()
                          : "INSERT INTO RIGHTS (MEMBERS_ID, RIGHTID) VALUES " + values);
    }

    // Member rows are read by position: lock user, last name, first name, title, id, one-open
    // flag, active flag, personnel number. Rights rows are right id then member id, and the third
    // argument of fromRows lists the member ids that are on the controller.
    void memberTable() {
        const QList<QStringList> members{
            {"1", "Müller", "Anna", "", "10", "0", "1", "5001"},
            {"2", "Jäger", "Bernd", "Dr.", "11", "1", "1", "5002"},
            {"4", "Weiß", "Clara", "", "12", "0", "1", "5003"},
            {"3", "Groß", "Dieter", "", "13", "0", "0", "5004"}, // inactive: 3 stays free
            {"x", "Köhler", "Emil", "", "14", "y", "1", "not a number"},
            {"9"}, // short row
        };
        // Right ids decode back as lock index id / 100 and right id % 100. So 5, 105 and 205 give
        // Anna right 5 on each of the three locks, while the right for member 99 matches no
        // member.
        const QList<QStringList> rights{{"5", "10"},   {"105", "10"}, {"205", "10"}, {"2", "11"},
                                        {"110", "11"}, {"7", "99"},   {"junk", "12"}};
        const LwMemberTable table = LwMemberTable::fromRows(members, rights, {11, 0, 14});
        // Malformed and short rows are kept as members, not skipped.
        QCOMPARE(table.members().size(), 6);

        const LockMember anna = table.byId(10);
        QCOMPARE(anna.lastName, QString::fromUtf8("Müller"));
        QCOMPARE(anna.persNumber, 5001);
        QCOMPARE(anna.rights[0], QList<int>{5});
        QCOMPARE(anna.rights[1], QList<int>{5});
        QCOMPARE(anna.rights[2], QList<int>{5});
        QVERIFY(!anna.inControllerList);

        const LockMember bernd = table.byId(11);
        QCOMPARE(bernd.title, QStringLiteral("Dr."));
        QCOMPARE(bernd.oneOpen, 1);
        QCOMPARE(bernd.rights[0], QList<int>{2});
        QCOMPARE(bernd.rights[1], QList<int>{10});
        QVERIFY(bernd.inControllerList);

        QCOMPARE(table.byId(12).rights[0], QList<int>{0}); // non-number decodes as right 0
        const LockMember emil = table.byId(14);
        QCOMPARE(emil.lockUser, 0);
        QCOMPARE(emil.persNumber, 0);
        QVERIFY(emil.inControllerList);
        QCOMPARE(table.byId(0).lockUser, 9); // the short row: id column missing reads as 0

        // A lookup that finds nothing returns a default member whose id is 0, for ids and
        // personnel numbers alike.
        QCOMPARE(table.byId(99).id, 0);
        QCOMPARE(table.byPersNumber(5003).id, 12);
        QCOMPARE(table.byPersNumber(424242).id, 0);
        // Active lock users 1, 2, 4 (and 0, 9): the inactive member's 3 is free.
        QCOMPARE(table.nextFreeLockUser(), 3);
        // With no members the search starts at 1.
        QCOMPARE(LwMemberTable().nextFreeLockUser(), 1);
    }
};

// Runs the tests on a core application without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestApiStatements)
#include "tst_apistatements.moc"
