// The stand-in box's lock API over loopback HTTP and HTTPS: the connection chain, login
// codes, sessions, the member database with paging and change statements, password change,
// controller commands, lock time and remote release, and values with URL and SQL
// metacharacters surviving the trip unchanged.
#include "LockboxSim.h"
#include "SimTestClient.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Adds every byte as an unsigned value, so bytes above 0x7F count as 128 to 255 instead of going
// negative; the test compares this sum with the record's "crc". For a 484-byte record the sum is
// at most 484 × 255 = 123420, far below the 32-bit limit.
quint32 byteSum(const QByteArray &bytes) {
    quint32 sum = 0;
    for (const char c : bytes)
        sum += static_cast<unsigned char>(c);
    return sum;
}

// Quotes a value as an SQL string literal by doubling each single quote, e.g. O'Brien; DROP TABLE
// MEMBERS becomes 'O''Brien; DROP TABLE MEMBERS'. The statement then treats the whole value as
// data.
QString sqlText(const QString &value) {
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

} // namespace

class TestSimApi : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void connectionChain_data();
    void connectionChain();
    void login_data();
    void login();
    void sessionRequired_data();
    void sessionRequired();
    void sessionCheck();
    void paging_data();
    void paging();
    void queryResultEdges();
    void changeStatements();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void plusIsASpace();
    void passwordChangeUnknownMember();
    void controllerCommands();
    void remoteRelease_data();
    void remoteRelease();
    void boxesOnSeveralThreads();

private:
    void logIn(SimTestClient &client);

    // One box started once in initTestCase and shared by every test function, so database changes
    // made by one test stay visible to the tests after it.
    LockboxSim sim_;
};

void TestSimApi::initTestCase() {
    LwTest::isolateSettings();
    // A failed start aborts the whole test case, because every other test talks to this box.
    QVERIFY2(sim_.start(), qPrintable(sim_.errorString()));
    QVERIFY(sim_.httpPort() != 0);
    QVERIFY(sim_.tlsPort() != 0);
}

void TestSimApi::logIn(SimTestClient &client) {
    QCOMPARE(client.login(LockboxSim::AdminId, LockboxSim::adminPassword()), 0);
}

void TestSimApi::connectionChain_data() {
    QTest::addColumn<bool>("tls");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
}

void TestSimApi::connectionChain() {
    QFETCH(bool, tls);
    SimTestClient c(tls, tls ? sim_.tlsPort() : sim_.httpPort());

    // With no items the request carries no query and no session. It must still be answered before
    // any login.
    const SimAnswer hw = c.api({});
    QCOMPARE(hw.error, QNetworkReply::NoError);
    QVERIFY(hw.header("Content-Type").startsWith("text/xml"));
    QVERIFY(hw.wellFormed);
    QCOMPARE(hw.root, QStringLiteral("apInterface"));
    QVERIFY(!hw.value("hardwareCode").isEmpty());
    QCOMPARE(hw.value("version"), QStringLiteral("2.4"));

    QCOMPARE(c.login(LockboxSim::AdminId, LockboxSim::adminPassword()), 0);
    QVERIFY(c.session.size() > 18);
    // The session is expected to be exactly 32 lowercase hex digits; sessionCheck relies on this
    // length when it cuts it to 31.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(c.session).hasMatch());

    const SimAnswer info = c.api({{"cmd", "9"}});
    QVERIFY(!info.value("VERSION").isEmpty());
    QCOMPARE(info.value("numberOfLocks"), QStringLiteral("3"));
    QVERIFY(info.value("dvVersion").toInt() >= 1);
    QVERIFY(info.value("ipboxVersion").toInt() > 0);
    QCOMPARE(info.value("dualConfActive"), QStringLiteral("0"));
    QCOMPARE(info.value("onlySSL"), QStringLiteral("0"));
    QCOMPARE(info.value("serverName"), QStringLiteral("Tresorraum"));

    const SimAnswer rec = c.api({{"cmd", "10"}});
    const QByteArray record = QByteArray::fromBase64(rec.value("struct").toLatin1());
    // The record length is checked twice: the decoded bytes against the fixed size, and the "size"
    // field against the same number. The crc must then equal byteSum of exactly these bytes.
    QCOMPARE(record.size(), 484);
    QCOMPARE(rec.value("size"), QStringLiteral("484"));
    QCOMPARE(rec.value("crc").toUInt(), byteSum(record));
    QVERIFY(byteSum(record) > 0);
    // Display text of 16 characters at offset 26, delays of the three locks at 443.
    QCOMPARE(record.mid(26, 16), QByteArray("TRESORRAUM      "));
    QCOMPARE(record.at(2), char(0)); // no dual control
}

void TestSimApi::login_data() {
    QTest::addColumn<QString>("identnr");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("rc");
    const QString admin = QString::number(LockboxSim::AdminId);
    const QString pw = LockboxSim::adminPassword();
    QTest::newRow("administrator") << admin << pw << 0;
    // Rc 1 covers both an unknown number and one that does not parse as a number, such as "47x11".
    QTest::newRow("unknown user number") << QStringLiteral("99999999") << pw << 1;
    QTest::newRow("user number not a number") << QStringLiteral("47x11") << pw << 1;
    QTest::newRow("wrong password") << admin << pw + QStringLiteral("x") << 2;
    // The password check is case sensitive: the upper-cased admin password must fail with rc 2,
    // just like an added character.
    QTest::newRow("password case differs") << admin << pw.toUpper() << 2;
    QTest::newRow("empty password") << admin << QString() << 2;
    QTest::newRow("member without right 1") << QString::number(LockboxSim::NoRightId) << pw << 3;
    // Member number 0 without a password is still refused as an unknown user (rc 1), not as a
    // wrong password.
    QTest::newRow("member without password") << QStringLiteral("0") << QString() << 1;
}

void TestSimApi::login() {
    QFETCH(QString, identnr);
    QFETCH(QString, password);
    QFETCH(int, rc);
    SimTestClient c(false, sim_.httpPort());
    // Items are sent in the order given after the session, so "cmd" comes last here. The box must
    // find its parameters by name, not by position.
    const SimAnswer a = c.api({{"password", password}, {"identnr", identnr}, {"cmd", "11"}});
    QCOMPARE(a.value("rc"), QString::number(rc));
    // A session element may appear only on success; every failing rc must come without one.
    QCOMPARE(a.has("session"), rc == 0);
    if (rc == 0)
        QVERIFY(a.value("session").size() > 18);
}

void TestSimApi::sessionRequired_data() {
    QTest::addColumn<QString>("session");
    QTest::addColumn<QStringList>("items");
    const QStringList sessions{QString(), QStringLiteral("0123456789abcdef0123456789abcdef")};
    // Each entry is a name plus a flat list of alternating keys and values. The loop in
    // sessionRequired pairs them up and drops any odd trailing element. The 8 commands times 2
    // sessions give 16 rows.
    const QList<QPair<const char *, QStringList>> commands{
        {"hardware information", {"cmd", "9"}},
        {"configuration record", {"cmd", "10"}},
        {"lock time", {"cmd", "2"}},
        {"database query", {"query", "SELECT * FROM MEMBERS", "cmd", "8", "dbcmd", "1"}},
        {"database change", {"query", "DELETE FROM MEMBERS", "cmd", "8", "dbcmd", "3"}},
        {"password change", {"newPasswd", "x", "persNumber", "4711", "cmd", "13"}},
        {"controller command", {"cmd", "14", "dvcmd", "3"}},
        {"remote release", {"cmd", "4", "id", "3", "timestamp", "0"}},
    };
    for (const auto &[name, items] : commands) {
        // The empty session is a null QString; the client still sends "session" first, so the box
        // sees it with an empty value.
        QTest::addRow("%s, empty session", name) << sessions[0] << items;
        QTest::addRow("%s, unknown session", name) << sessions[1] << items;
    }
}

void TestSimApi::sessionRequired() {
    QFETCH(QString, session);
    QFETCH(QStringList, items);
    // Reading the member count directly from the box's database before and after shows that a
    // refused change statement did not run anyway.
    const int membersBefore = sim_.value(0, "SELECT COUNT(*) FROM MEMBERS").toInt();
    SimTestClient c(false, sim_.httpPort());
    c.session = session;
    SimTestClient::Items list;
    for (qsizetype i = 0; i + 1 < items.size(); i += 2)
        list.append({items[i], items[i + 1]});
    const SimAnswer a = c.api(list);
    QCOMPARE(a.value("rc"), QStringLiteral("99"));
    // A refused request must carry nothing but rc 99. Exactly one value element is allowed, so no
    // data leaks without a valid session.
    QCOMPARE(a.values.size(), 1);
    QCOMPARE(sim_.value(0, "SELECT COUNT(*) FROM MEMBERS").toInt(), membersBefore);
}

void TestSimApi::sessionCheck() {
    SimTestClient c(false, sim_.httpPort());
    logIn(c);
    QVERIFY(!c.session.isEmpty());
    QCOMPARE(c.api({{"cmd", "12"}}).value("rc"), QStringLiteral("0"));
    // The session is valid on the other transport of the same box as well.
    SimTestClient tls(true, sim_.tlsPort());
    tls.session = c.session;
    QCOMPARE(tls.api({{"cmd", "12"}}).value("rc"), QStringLiteral("0"));

    SimTestClient other(false, sim_.httpPort());
    logIn(other);
    QVERIFY(other.session != c.session);

    // Expiring all sessions on the box turns the same session string into an unknown one. Command
    // 12 then reports rc 1, and other commands are refused with 99, as without a session.
    QVERIFY(sim_.expireSessions());
    QCOMPARE(c.api({{"cmd", "12"}}).value("rc"), QStringLiteral("1"));
    QCOMPARE(c.api({{"cmd", "9"}}).value("rc"), QStringLiteral("99"));
    // A 32-digit session cut to 31 digits must not match any session by prefix.
    c.session = c.session.left(31);
    QCOMPARE(c.api({{"cmd", "12"}}).value("rc"), QStringLiteral("1"));
}

void TestSimApi::paging_data() {
    QTest::addColumn<int>("pageSize");
    QTest::addColumn<int>("pages");
    // All three rows use 2500 members. 100 a page gives 2500 / 100 = 25 pages. 300 a page gives 8
    // full pages of 300 (2400 rows) plus one of 100, so 9. A page of 5000 holds everything in 1.
    QTest::newRow("100 rows a page") << 100 << 25;
    QTest::newRow("page size not dividing the rows") << 300 << 9;
    QTest::newRow("one page") << 5000 << 1;
}

void TestSimApi::paging() {
    QFETCH(int, pageSize);
    QFETCH(int, pages);
    // A separate box for each data row, because the member count and page size are set on its
    // command line and must not disturb the shared box.
    LockboxSim big;
    QVERIFY2(big.start({LockboxSim::Http,
                        1,
                        QString(),
                        {"--members", "2500", "--page-size", QString::number(pageSize)}}),
             qPrintable(big.errorString()));
    SimTestClient c(false, big.httpPort());
    QCOMPARE(c.login(LockboxSim::AdminId, LockboxSim::adminPassword()), 0);

    QList<QStringList> rows;
    int fetched = 0;
    QVERIFY(c.select("SELECT LOCKUSER, LASTNAME, FIRSTNAME, TITLE, ID, ONEOPEN, ACTIVE, "
                     "PERSNUMBER FROM MEMBERS",
                     &rows, &fetched));
    QCOMPARE(fetched, pages);
    QCOMPARE(rows.size(), 2500);
    const QList<QVariantList> db =
        big.query(0, "SELECT LOCKUSER, LASTNAME, FIRSTNAME, TITLE, ID, ONEOPEN, ACTIVE, PERSNUMBER "
                     "FROM MEMBERS");
    QCOMPARE(db.size(), 2500);
    // The rows are compared with the database in the same order, without ORDER BY. This relies on
    // both reads returning rows in the same order.
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].size(), 8);
        for (int col = 0; col < 8; ++col)
            QCOMPARE(rows[i][col], db[i][col].toString());
    }
    // Seeded data: umlauts and 64-bit personnel numbers are among the rows.
    bool umlaut = false, wide = false;
    for (const QStringList &r : rows) {
        umlaut = umlaut || r[1].contains(QRegularExpression(QStringLiteral("[äöüÄÖÜß]")));
        // 4294967295 is the largest unsigned 32-bit value; at least one seeded number must be
        // above it to prove 64-bit values survive the text round trip.
        wide = wide || r[7].toLongLong() > 4294967295LL;
    }
    QVERIFY(umlaut);
    QVERIFY(wide);
}

void TestSimApi::queryResultEdges() {
    SimTestClient c(false, sim_.httpPort());
    logIn(c);
    QList<QStringList> rows;
    int pages = 0;
    QVERIFY(c.select("SELECT ID FROM MEMBERS WHERE ID < 0", &rows, &pages));
    QCOMPARE(rows.size(), 0);
    // An empty result still counts as one GETROWS reply, so a client always reads at least one
    // page.
    QCOMPARE(pages, 1);

    const SimAnswer bad = c.api({{"query", "SELEKT * FROM NOWHERE"}, {"cmd", "8"}, {"dbcmd", "1"}});
    QCOMPARE(bad.value("rc"), QStringLiteral("1"));
    // No result is waiting after a failed query.
    const SimAnswer rowsAfter = c.api({{"cmd", "8"}, {"dbcmd", "2"}});
    QCOMPARE(rowsAfter.value("finished"), QStringLiteral("1"));
    QVERIFY(rowsAfter.value("data").isEmpty());

    // A NULL column arrives as an empty column element, keeping the column count.
    QVERIFY(c.select("SELECT ID, PASSWORD, LASTNAME FROM MEMBERS WHERE ID = 3", &rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].size(), 3);
    QCOMPARE(rows[0][1], QString());
}

void TestSimApi::changeStatements() {
    SimTestClient c(false, sim_.httpPort());
    logIn(c);
    // The CHANGES log is counted before the changes so the test needs no clean database; four
    // entries must be added, the failing statement included.
    const int changesBefore = sim_.value(0, "SELECT COUNT(*) FROM CHANGES").toInt();

    QCOMPARE(c.change("INSERT INTO MEMBERS (LASTNAME, FIRSTNAME, TITLE, ONEOPEN, ACTIVE, "
                      "PERSNUMBER, LOCKUSER, ID) VALUES ('Nußbaum', 'Jörg', 'Dr.', 0, 1, "
                      "987654321012, 77, 900)"),
             0);
    // The second argument fills RIGHTSCHANGED in the log, here the member whose rights change. The
    // plain change calls use the default 0.
    QCOMPARE(c.change("INSERT INTO RIGHTS (MEMBERS_ID, RIGHTID) VALUES (900, 2), (900, 103)", 900),
             0);
    QCOMPARE(c.change("UPDATE MEMBERS SET ACTIVE = 0 WHERE ID = 900"), 0);
    QCOMPARE(c.change("INSERT INTO NOWHERE VALUES (1)"), 1);

    const QList<QVariantList> member = sim_.query(
        0, "SELECT LASTNAME, FIRSTNAME, TITLE, PERSNUMBER, LOCKUSER, ACTIVE FROM MEMBERS "
           "WHERE ID = 900");
    QCOMPARE(member.size(), 1);
    QCOMPARE(member[0][0].toString(), QStringLiteral("Nußbaum"));
    QCOMPARE(member[0][1].toString(), QStringLiteral("Jörg"));
    QCOMPARE(member[0][3].toLongLong(), 987654321012LL);
    QCOMPARE(member[0][5].toInt(), 0);
    QCOMPARE(sim_.query(0, "SELECT RIGHTID FROM RIGHTS WHERE MEMBERS_ID = 900 ORDER BY RIGHTID"),
             (QList<QVariantList>{{2}, {103}}));

    const QList<QVariantList> changes =
        sim_.query(0, QStringLiteral("SELECT SQLTEXT, RIGHTSCHANGED, RC FROM CHANGES WHERE SEQ > "
                                     "(SELECT MAX(SEQ) - 4 FROM CHANGES) ORDER BY SEQ"));
    QCOMPARE(sim_.value(0, "SELECT COUNT(*) FROM CHANGES").toInt(), changesBefore + 4);
    QCOMPARE(changes.size(), 4);
    QVERIFY(changes[1][0].toString().startsWith("INSERT INTO RIGHTS"));
    QCOMPARE(changes[1][1].toInt(), 900);
    QCOMPARE(changes[0][1].toInt(), 0);
    QCOMPARE(changes[3][2].toInt(), 1);
}

void TestSimApi::valuesRoundTrip_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("plus") << QStringLiteral("a+b+c");
    // Values made to look like more query parameters or an extra "cmd". They only come back
    // unchanged if the client percent-encodes "&", "=" and "#".
    QTest::newRow("ampersand and equals") << QStringLiteral("x&y=z&cmd=9");
    QTest::newRow("hash and percent") << QStringLiteral("#1%20%2B%");
    QTest::newRow("quote and semicolon") << QStringLiteral("O'Brien; DROP TABLE MEMBERS");
    QTest::newRow("spaces") << QStringLiteral("  zwei  Leerzeichen ");
    QTest::newRow("umlauts") << QStringLiteral("Jürgen Weiß-Größer Ä Ö Ü");
    // The closing "<b>&amp;" also checks that XML metacharacters in stored data are escaped in the
    // reply and read back as the same text.
    QTest::newRow("everything") << QStringLiteral("+ & = # % ' ; ä ß <b>&amp;");
}

void TestSimApi::valuesRoundTrip() {
    QFETCH(QString, value);
    SimTestClient c(false, sim_.httpPort());
    logIn(c);

    // A password: stored unchanged, and the login with it gets past the password check (rc 3:
    // the member has no right 1).
    const SimAnswer pw = c.api({{"newPasswd", value},
                                {"persNumber", QString::number(LockboxSim::NoRightId)},
                                {"cmd", "13"}});
    QCOMPARE(pw.value("rc"), QStringLiteral("0"));
    QCOMPARE(sim_.value(0, QStringLiteral("SELECT PASSWORD FROM MEMBERS WHERE PERSNUMBER = %1")
                               .arg(LockboxSim::NoRightId))
                 .toString(),
             value);
    SimTestClient other(true, sim_.tlsPort());
    // Rc 3 proves the password check passed, because a wrong password would give 2. The login runs
    // over HTTPS, so the encoding must hold on both transports.
    QCOMPARE(other.login(LockboxSim::NoRightId, value), 3);
    // A trailing "+" must give rc 2; a client that sent "+" unencoded would have its value read
    // with a space instead.
    QCOMPARE(other.login(LockboxSim::NoRightId, value + QStringLiteral("+")), 2);

    // A name through a change statement and back through the row paging.
    QCOMPARE(c.change(QStringLiteral("UPDATE MEMBERS SET LASTNAME = %1, TITLE = %1 WHERE ID = 3")
                          .arg(sqlText(value))),
             0);
    QCOMPARE(sim_.value(0, "SELECT LASTNAME FROM MEMBERS WHERE ID = 3").toString(), value);
    QList<QStringList> rows;
    // The value also appears inside the WHERE clause, so the quoting must hold for matching, not
    // just for storing.
    QVERIFY(c.select(QStringLiteral("SELECT LASTNAME, TITLE FROM MEMBERS WHERE LASTNAME = %1")
                         .arg(sqlText(value)),
                     &rows));
    QCOMPARE(rows, (QList<QStringList>{{value, value}}));
}

// Query values are read the way a form-decoding web server reads them: a "+" sent as it is
// arrives as a space, only "%2B" is a plus sign. A client that forgets to encode "+" fails
// here as it would at a real box.
void TestSimApi::plusIsASpace() {
    SimTestClient c(false, sim_.httpPort());
    logIn(c);
    const SimAnswer a =
        c.get("/lockwarden2.api?session=" + c.session.toLatin1() +
              "&newPasswd=a+b%2Bc%20d&persNumber=" + QByteArray::number(LockboxSim::NoRightId) +
              "&cmd=13");
    QCOMPARE(a.value("rc"), QStringLiteral("0"));
    // "a+b%2Bc%20d" decodes as follows: the raw "+" becomes a space, "%2B" a plus sign and "%20" a
    // space, giving "a b+c d".
    QCOMPARE(sim_.value(0, QStringLiteral("SELECT PASSWORD FROM MEMBERS WHERE PERSNUMBER = %1")
                               .arg(LockboxSim::NoRightId))
                 .toString(),
             QStringLiteral("a b+c d"));
}

void TestSimApi::passwordChangeUnknownMember() {
    SimTestClient c(false, sim_.httpPort());
    logIn(c);
    QCOMPARE(c.api({{"newPasswd", "geheim1"}, {"persNumber", "123"}, {"cmd", "13"}}).value("rc"),
             QStringLiteral("1"));
    // A personnel number that is not a number is rejected with the same rc 1 as an unknown one.
    QCOMPARE(c.api({{"newPasswd", "geheim1"}, {"persNumber", "abc"}, {"cmd", "13"}}).value("rc"),
             QStringLiteral("1"));
    // Neither failed call may have written the password to any member.
    QCOMPARE(sim_.value(0, "SELECT COUNT(*) FROM MEMBERS WHERE PASSWORD = 'geheim1'").toInt(), 0);
}

void TestSimApi::controllerCommands() {
    SimTestClient c(true, sim_.tlsPort());
    logIn(c);
    QStringList expected;
    for (const QVariantList &row : sim_.query(0, "SELECT USERID FROM CONTROLLER ORDER BY rowid"))
        expected.append(row[0].toString());
    // The list is read straight from the box's table in rowid order; the "data" reply must be the
    // same user ids joined with ';'.
    QVERIFY2(expected.size() >= 2, "the seeded controller list has members");

    SimAnswer list = c.api({{"cmd", "14"}, {"dvcmd", "3"}});
    QCOMPARE(list.value("rc"), QStringLiteral("0"));
    QCOMPARE(list.value("data"), expected.join(';'));

    const QString removed = expected.takeFirst();
    QCOMPARE(c.api({{"cmd", "14"}, {"dvcmd", "1"}, {"userId", removed}}).value("rc"),
             QStringLiteral("0"));
    QCOMPARE(c.api({{"cmd", "14"}, {"dvcmd", "2"}}).value("rc"), QStringLiteral("0"));
    list = c.api({{"cmd", "14"}, {"dvcmd", "3"}});
    QCOMPARE(list.value("data"), expected.join(';'));

    const QList<QVariantList> commands =
        sim_.query(0, "SELECT DVCMD, USERID FROM COMMANDS ORDER BY SEQ DESC LIMIT 4");
    QCOMPARE(commands.size(), 4);
    QCOMPARE(commands[0][0].toInt(), 3);
    QCOMPARE(commands[1][0].toInt(), 2);
    QCOMPARE(commands[2][0].toInt(), 1);
    QCOMPARE(commands[2][1].toString(), removed);
    // This unknown dvcmd is sent after the log was read, so it is not among the four entries
    // above.
    QCOMPARE(c.api({{"cmd", "14"}, {"dvcmd", "7"}}).value("rc"), QStringLiteral("1"));
}

void TestSimApi::remoteRelease_data() {
    QTest::addColumn<QString>("who"); // active, inactive, unknown
    QTest::addColumn<int>("timeOffset");
    QTest::addColumn<int>("rc");
    QTest::newRow("active lock user, lock time") << "active" << 0 << 0;
    // Together the rows bound the accepted window: 299 s early is still accepted, while 400 s
    // either late or early gives rc 2.
    QTest::newRow("active lock user, 299 s early") << "active" << -299 << 0;
    QTest::newRow("time stamp 400 s late") << "active" << 400 << 2;
    QTest::newRow("time stamp 400 s early") << "active" << -400 << 2;
    QTest::newRow("inactive member's lock user") << "inactive" << 0 << 3;
    QTest::newRow("unknown lock user") << "unknown" << 0 << 3;
}

void TestSimApi::remoteRelease() {
    QFETCH(QString, who);
    QFETCH(int, timeOffset);
    QFETCH(int, rc);
    // Members 6 and 7 are reset on every data row, giving one inactive lock user 555 and one
    // active lock user 556; 99999 is taken to match no member.
    QVERIFY(sim_.exec(0, "UPDATE MEMBERS SET ACTIVE = 0, LOCKUSER = 555 WHERE ID = 6"));
    QVERIFY(sim_.exec(0, "UPDATE MEMBERS SET ACTIVE = 1, LOCKUSER = 556 WHERE ID = 7"));
    const QString lockUser = who == "active"     ? QStringLiteral("556")
                             : who == "inactive" ? QStringLiteral("555")
                                                 : QStringLiteral("99999");
    SimTestClient c(false, sim_.httpPort());
    logIn(c);
    const SimAnswer time = c.api({{"cmd", "2"}});
    QCOMPARE(time.value("rc"), QStringLiteral("0"));
    bool ok = false;
    const qint64 lockTime = time.value("timestamp").toLongLong(&ok);
    QVERIFY(ok);
    // The box's lock time must lie within an hour of this machine's clock; the offsets are then
    // added to the box's time, not to local time.
    QVERIFY(qAbs(lockTime - QDateTime::currentSecsSinceEpoch()) < 3600);

    const QString stamp = QString::number(lockTime + timeOffset);
    const SimAnswer a = c.api({{"cmd", "4"}, {"id", lockUser}, {"timestamp", stamp}});
    QCOMPARE(a.value("rc"), QString::number(rc));
    const QList<QVariantList> last =
        sim_.query(0, "SELECT LOCKUSER, TIMESTAMP, RC FROM RELEASES ORDER BY SEQ DESC LIMIT 1");
    QCOMPARE(last.size(), 1);
    QCOMPARE(last[0][0].toString(), lockUser);
    QCOMPARE(last[0][1].toString(), stamp);
    QCOMPARE(last[0][2].toInt(), rc);
}

// A large stand-in serves its boxes from several threads: every box still answers on its own
// port with its own database, and the process lists the boxes in order.
void TestSimApi::boxesOnSeveralThreads() {
    LockboxSim many;
    // 2 × 250 + 1 = 501 boxes, numbered 0 to 500.
    const int boxes = 2 * 250 + 1; // two shards
    LockboxSim::Options options;
    options.transport = LockboxSim::Http;
    options.boxes = boxes;
    options.arguments = {"--members", "2"};
    QVERIFY2(many.start(options), qPrintable(many.errorString()));
    QCOMPARE(many.boxes(), boxes);
    // The boxes probed are the first and last of indices 0 to 249, the first after them (250), and
    // the very last (500).
    for (const int box : {0, 249, 250, boxes - 1}) {
        SimTestClient client(false, many.httpPort(box));
        logIn(client);
        QCOMPARE(client.api({{"cmd", "9"}}).value("serverName"),
                 box == 0 ? QStringLiteral("Tresorraum")
                          : QStringLiteral("Tresorraum-%1").arg(box));
        const QString marker = QStringLiteral("Box %1").arg(box);
        QCOMPARE(
            client
                .api({{"cmd", "8"},
                      {"dbcmd", "3"},
                      {"query", "UPDATE MEMBERS SET LASTNAME = '" + marker + "' WHERE ID = 1"}})
                .value("rc"),
            QStringLiteral("0"));
        // A marker unique to each box is written over HTTP and read back from that box's own
        // database. A shared or mixed-up database would show another box's marker.
        QCOMPARE(many.query(box, "SELECT LASTNAME FROM MEMBERS WHERE ID = 1")
                     .value(0)
                     .value(0)
                     .toString(),
                 marker);
    }
}

QTEST_GUILESS_MAIN(TestSimApi)
#include "tst_simapi.moc"
