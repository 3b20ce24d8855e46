// The member database commands of the real client, each checked in the stand-in box's SQLite
// database: paged reads, inserts and updates, rights templates, deactivation, passwords,
// controller commands, lock time and remote release.
#include "ApiTestSupport.h"

#include "api/LwSqlStatements.h"
#include "util/Utils.h"

#include <QDateTime>

using ApiTest::Transport;

// Registers StdRights with Qt's metatype system so that QTest::addColumn<StdRights> and QFETCH in
// saveRights can carry whole rights templates through the data table.
Q_DECLARE_METATYPE(StdRights)

namespace {

constexpr double kScale = 0.2; // limits of 20 to 60 s become 4 to 12 s

// Builds an active member with a fixed first name (including an umlaut) and a fixed title, so each
// test varies only the id, last name, lock user and personnel number; oneOpen and the rights stay
// at LockMember's defaults.
LockMember member(int id, const QString &lastName, int lockUser, qint64 persNumber) {
    LockMember m;
    m.id = id;
    m.lastName = lastName;
    m.firstName = QString::fromUtf8("Jörg");
    m.title = "Dr.";
    m.lockUser = lockUser;
    m.active = 1;
    m.persNumber = persNumber;
    return m;
}

// Puts the three per-lock lists into StdRights in lock order. When no password is passed it stays
// empty, and the saveRights rows then expect the stored password to remain 'alt'.
StdRights rightsTemplate(QList<int> lock1, QList<int> lock2, QList<int> lock3,
                         const QString &password = QString()) {
    StdRights r;
    r.rights = {lock1, lock2, lock3};
    r.password = password;
    return r;
}

} // namespace

// Each client command is checked by reading the box's SQLite tables directly through value, query
// and exec on database 0, rather than by trusting what the client reports back.
class TestApiMembers : public QObject {
    Q_OBJECT

private:
    // m_small's rows pile up across test functions, because init only clears faults. Tests
    // therefore use fresh ids or INSERT OR REPLACE.
    LockboxSim m_big;   // thousands of members on three locks
    LockboxSim m_small; // few members on two locks, changed freely by the tests
    std::unique_ptr<LwTcpApi> m_bigApi;
    std::unique_ptr<LwTcpApi> m_api; // client of m_small

    // Returns nullptr both when the chain does not finish and when it finishes without being
    // ready, so a single QVERIFY in initTestCase covers either failure for both boxes.
    static std::unique_ptr<LwTcpApi> connectTo(const LockboxSim &sim) {
        auto api = std::make_unique<LwTcpApi>();
        api->startConnect(ApiTest::adminLogin(sim, Transport::Https));
        if (!ApiTest::waitForChain(*api) || !api->status()->ready()) {
            return nullptr;
        }
        return api;
    }

    QVariant small(const QString &sql) const { return m_small.value(0, sql); }
    int changes() const { return small("SELECT COUNT(*) FROM CHANGES").toInt(); }
    // Returns the SQL texts the box logged after a given sequence number, in order. For example,
    // with seq 40 taken before saveRights, the delete and the insert come back as rows 41 and 42,
    // and nothing else may appear.
    QStringList changeTexts(int after) const {
        QStringList texts;
        const auto rows = m_small.query(
            0, QString("SELECT SQLTEXT FROM CHANGES WHERE SEQ > %1 ORDER BY SEQ").arg(after));
        for (const QVariantList &row : rows) {
            texts.append(row.value(0).toString());
        }
        return texts;
    }
    // IFNULL turns an empty CHANGES table into 0 instead of NULL, so changeTexts(0) still returns
    // every row.
    int lastChangeSeq() const { return small("SELECT IFNULL(MAX(SEQ), 0) FROM CHANGES").toInt(); }
    // Returns the member's stored RIGHTIDs in ascending order, the same form the stored column of
    // saveRights_data uses, for example {2, 3, 105}.
    QList<int> rightsOf(int id) const {
        QList<int> ids;
        const auto rows = m_small.query(
            0,
            QString("SELECT RIGHTID FROM RIGHTS WHERE MEMBERS_ID = %1 ORDER BY RIGHTID").arg(id));
        for (const QVariantList &row : rows) {
            ids.append(row.value(0).toInt());
        }
        return ids;
    }

private slots:
    // The time scale is set before either client connects so that the login chain already runs
    // with scaled limits. The two-lock check matters to saveRights, whose third rights list must
    // be dropped on this box.
    void initTestCase() {
        LwTest::isolateSettings();
        Utils::setTimeScale(kScale);
        QVERIFY(ApiTest::startBox(m_big, Transport::Https,
                                  {"--members", "2500", "--page-size", "100", "--seed", "7"}));
        QVERIFY(ApiTest::startBox(m_small, Transport::Https, {"--members", "12", "--locks", "2"}));
        ApiTest::pinCertificate(m_big);
        ApiTest::pinCertificate(m_small);
        m_bigApi = connectTo(m_big);
        m_api = connectTo(m_small);
        QVERIFY(m_bigApi && m_api);
        QCOMPARE(m_api->status()->numberOfLocks(), 2);
    }

    // Restores kScale because shortAdmission and changeFailures lower it to 0.02, and clears any
    // fault an earlier test left on the small box.
    void init() {
        Utils::setTimeScale(kScale);
        QVERIFY(m_small.clearFault());
    }

    // RIGHTID encodes lock index * 100 + right, so 5, 105 and 205 give right 5 on each of the
    // three locks, which is what the check of member 90001 below expects.
    void readMembersMatchesDatabase() {
        // One member with right 5 on each of the three locks.
        QVERIFY(m_big.exec(0, "INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, "
                              "ACTIVE, PERSNUMBER, LOCKUSER) VALUES (90001, 'Fünf', 'Über', "
                              "'', 0, 1, 77001, 901)"));
        QVERIFY(m_big.exec(0, "INSERT INTO RIGHTS (MEMBERS_ID, RIGHTID) VALUES (90001, 5), "
                              "(90001, 105), (90001, 205)"));

        // With 2501 members at 100 rows a page, each table needs at least 25 pages. More than 2501
        // / 100 * 2 = 50 requests therefore shows that both tables were paged.
        const int before = m_big.requestCount();
        const QList<LockMember> members = m_bigApi->readMembers();
        // Members and rights both came in many pages of 100 rows.
        QVERIFY2(m_big.requestCount() - before > 2501 / 100 * 2, "not paged");

        const auto rows = m_big.query(0, "SELECT ID, LOCKUSER, LASTNAME, FIRSTNAME, TITLE, "
                                         "ONEOPEN, ACTIVE, PERSNUMBER FROM MEMBERS ORDER BY ID");
        QCOMPARE(members.size(), rows.size());
        QCOMPARE(m_bigApi->memberList().size(), rows.size());
        // Decodes each stored RIGHTID the way the client is expected to: 205 becomes lock index 2
        // with right 5, 110 becomes lock 1 with right 10, and 7 becomes lock 0 with right 7. qMin
        // puts anything of 300 or above on the last lock.
        QHash<int, std::array<QList<int>, 3>> rights;
        for (const QVariantList &r : m_big.query(0, "SELECT MEMBERS_ID, RIGHTID FROM RIGHTS")) {
            const int stored = r.value(1).toInt();
            rights[r.value(0).toInt()][static_cast<size_t>(qMin(stored / 100, 2))].append(stored %
                                                                                          100);
        }
        QSet<int> controller;
        for (const QVariantList &r : m_big.query(0, "SELECT USERID FROM CONTROLLER")) {
            controller.insert(r.value(0).toInt());
        }
        // An empty CONTROLLER table would let the inControllerList comparison pass without ever
        // checking a true case.
        QVERIFY(!controller.isEmpty());
        int withRights = 0;
        for (const QVariantList &r : rows) {
            const LockMember m = m_bigApi->memberById(r.value(0).toInt());
            QCOMPARE(m.id, r.value(0).toInt());
            QCOMPARE(m.lockUser, r.value(1).toInt());
            QCOMPARE(m.lastName, r.value(2).toString());
            QCOMPARE(m.firstName, r.value(3).toString());
            QCOMPARE(m.title, r.value(4).toString());
            QCOMPARE(m.oneOpen, r.value(5).toInt());
            QCOMPARE(m.active, r.value(6).toInt());
            QCOMPARE(m.persNumber, r.value(7).toLongLong());
            QCOMPARE(m.inControllerList, controller.contains(m.id));
            // Both lists are sorted because only the set of rights per lock is compared, not the
            // order in which the client returns them.
            for (size_t lock = 0; lock < 3; ++lock) {
                QList<int> expected = rights.value(m.id)[lock];
                QList<int> actual = m.rights[lock];
                std::sort(expected.begin(), expected.end());
                std::sort(actual.begin(), actual.end());
                QCOMPARE(actual, expected);
            }
            // More than 1000 members with rights on the first lock makes sure the seeded data
            // really exercises the paged rights read, not just empty lists.
            withRights += m.rights[0].isEmpty() ? 0 : 1;
        }
        QVERIFY(withRights > 1000);

        const LockMember five = m_bigApi->memberById(90001);
        QCOMPARE(five.lastName, QString::fromUtf8("Fünf"));
        for (const QList<int> &lock : five.rights) {
            QCOMPARE(lock, QList<int>{5});
        }
        // A lookup by personnel number finds the inserted member, while an unknown id gives back a
        // member whose id is 0.
        QCOMPARE(m_bigApi->memberByPersNumber(77001).id, 90001);
        QCOMPARE(m_bigApi->memberById(424242).id, 0);
    }

    void nextFreeLockUser() {
        // After these statements the active members hold lock users 1, 2 and 4. Member 803 holds 3
        // but is inactive, so 3 is the lowest free number: an inactive member does not block its
        // number.
        QVERIFY(m_small.exec(0, "UPDATE MEMBERS SET ACTIVE = 0 WHERE PERSNUMBER <> 4711"));
        QVERIFY(m_small.exec(0, "UPDATE MEMBERS SET LOCKUSER = 1 WHERE PERSNUMBER = 4711"));
        QVERIFY(m_small.exec(0, "INSERT INTO MEMBERS (ID, LASTNAME, ACTIVE, PERSNUMBER, LOCKUSER) "
                                "VALUES (801, 'Zwei', 1, 8001, 2), (802, 'Vier', 1, 8002, 4), "
                                "(803, 'Drei', 0, 8003, 3)"));
        // nextFreeLockUser is read after readMembers each time, so the client's member list
        // reflects the rows just changed.
        m_api->readMembers();
        QCOMPARE(m_api->nextFreeLockUser(), 3);
        // Deactivating the holder of 2 frees that number.
        QCOMPARE(m_api->deactivateMember(801), 0);
        m_api->readMembers();
        QCOMPARE(m_api->nextFreeLockUser(), 2);
    }

    // Each text has to arrive in the column unchanged: apostrophes and a quote that would close an
    // SQL literal test the quoting, and the %n markers test that QString::arg substitution does
    // not rewrite them.
    void saveMember_data() {
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("title");
        QTest::newRow("apostrophe") << "O'Brien"
                                    << "Prof. 'Doc'";
        QTest::newRow("umlauts and sharp s") << QString::fromUtf8("Weiß-Jäger") << "";
        QTest::newRow("percent markers") << "%1 %2 100%"
                                         << "%8";
        QTest::newRow("quote that would end the literal") << "x', ACTIVE = 0, TITLE = 'y"
                                                          << "";
    }
    void saveMember() {
        QFETCH(QString, lastName);
        QFETCH(QString, title);
        // The static counter gives every data row a new id, and with it lock user 500 + id and
        // personnel number 600000 + id. The first row uses 1001, 1501 and 601001, so no row
        // collides with one left by an earlier row.
        static int next = 1000;
        const int id = ++next;
        LockMember m = member(id, lastName, 500 + id, 600000 + id);
        m.title = title;
        m.oneOpen = 1;

        // The insert must log exactly one CHANGES row, and its text must equal
        // LwSqlStatements::insertMember(m), so the client sends exactly that statement.
        const int seq = lastChangeSeq();
        QCOMPARE(m_api->saveMember(m, false), 0);
        QCOMPARE(changeTexts(seq), QStringList{LwSqlStatements::insertMember(m)});
        auto row = m_small.query(0, QString("SELECT LASTNAME, FIRSTNAME, TITLE, ONEOPEN, ACTIVE, "
                                            "PERSNUMBER, LOCKUSER FROM MEMBERS WHERE ID = %1")
                                        .arg(m.id));
        QCOMPARE(row.size(), 1);
        QCOMPARE(row[0],
                 (QVariantList{lastName, m.firstName, title, 1, 1, m.persNumber, m.lockUser}));

        // The update path must write the same text into a second column, as well as ACTIVE and
        // LOCKUSER set to 0.
        m.firstName = lastName; // the same text in another column
        m.active = 0;
        m.lockUser = 0;
        QCOMPARE(m_api->saveMember(m, true), 0);
        row = m_small.query(
            0, QString("SELECT LASTNAME, FIRSTNAME, ACTIVE, LOCKUSER FROM MEMBERS WHERE ID = %1")
                   .arg(m.id));
        QCOMPARE(row[0], (QVariantList{lastName, lastName, 0, 0}));

        // Inserting the same id again is refused by the box; its rc comes back.
        QVERIFY(m_api->saveMember(m, false) > 0);
    }

    // In the insert column, %1 is replaced by the member id. In the {2, 3}, {5}, {9} row the third
    // list disappears because the small box has two locks, leaving 2, 3 and 105. Only the
    // 6-character password replaces 'alt'.
    void saveRights_data() {
        QTest::addColumn<StdRights>("rights");
        QTest::addColumn<QString>("insert");    // values of the rights insert, "" for none
        QTest::addColumn<QList<int>>("stored"); // RIGHTS rows afterwards
        QTest::addColumn<QString>("password");  // PASSWORD afterwards
        QTest::newRow("one right on lock 2, no trailing comma")
            << rightsTemplate({}, {3}, {}) << "(%1, 103)" << QList<int>{103} << "alt";
        QTest::newRow("third list unused on two locks")
            << rightsTemplate({2, 3}, {5}, {9}) << "(%1, 2), (%1, 3), (%1, 105)"
            << QList<int>{2, 3, 105} << "alt";
        QTest::newRow("empty template sends only the delete")
            << rightsTemplate({}, {}, {}) << "" << QList<int>{} << "alt";
        QTest::newRow("password of 6 characters sent")
            << rightsTemplate({2}, {}, {}, "a+&=#%") << "(%1, 2)" << QList<int>{2} << "a+&=#%";
        QTest::newRow("password of 5 characters not sent")
            << rightsTemplate({2}, {}, {}, "12345") << "(%1, 2)" << QList<int>{2} << "alt";
    }
    void saveRights() {
        QFETCH(StdRights, rights);
        QFETCH(QString, insert);
        QFETCH(QList<int>, stored);
        QFETCH(QString, password);
        // A separate counter starting at 2001 keeps these members apart from saveMember's. Each
        // member starts with password 'alt' and rights 7 and 110, so the delete visibly removes
        // old rights.
        static int next = 2000;
        const int id = ++next;
        const LockMember m = member(id, "Rechte", 0, 700000 + id);
        QVERIFY(m_small.exec(0, QString("INSERT INTO MEMBERS (ID, LASTNAME, ACTIVE, PERSNUMBER, "
                                        "PASSWORD) VALUES (%1, 'Rechte', 1, %2, 'alt')")
                                    .arg(m.id)
                                    .arg(m.persNumber)));
        QVERIFY(m_small.exec(0, QString("INSERT INTO RIGHTS VALUES (%1, 7), (%1, 110)").arg(m.id)));

        // The delete is always logged first and the insert only for a non-empty template. Because
        // the list must match exactly, the password write may add no CHANGES row.
        const int seq = lastChangeSeq();
        QCOMPARE(m_api->saveRights(m, rights), 0);
        QStringList expected{QString("DELETE FROM RIGHTS WHERE MEMBERS_ID = %1").arg(m.id)};
        if (!insert.isEmpty()) {
            expected << "INSERT INTO RIGHTS (MEMBERS_ID, RIGHTID) VALUES " + insert.arg(m.id);
        }
        QCOMPARE(changeTexts(seq), expected);
        // seq + 1 is the delete, the first row this call logged, and it must carry the member id
        // in RIGHTSCHANGED.
        QCOMPARE(
            small(QString("SELECT RIGHTSCHANGED FROM CHANGES WHERE SEQ = %1").arg(seq + 1)).toInt(),
            m.id);
        QCOMPARE(rightsOf(m.id), stored);
        QCOMPARE(small(QString("SELECT PASSWORD FROM MEMBERS WHERE ID = %1").arg(m.id)).toString(),
                 password);
    }

    // The template's web password is not confirmed: the rights are written all the same, and
    // the failure is the result.
    void saveRightsReportsAFailedStep() {
        const LockMember m = member(2900, "Rechte", 0, 702900);
        QVERIFY(m_small.exec(0, "INSERT INTO MEMBERS (ID, LASTNAME, ACTIVE, PERSNUMBER, PASSWORD) "
                                "VALUES (2900, 'Rechte', 1, 702900, 'alt')"));
        // Only one command number answers garbage. The test expects the rights stored, the
        // password still 'alt' and LW_RC_NO_ANSWER as the result.
        QVERIFY(m_small.setFault("garbage", {}, 13));
        QCOMPARE(m_api->saveRights(m, rightsTemplate({2}, {}, {}, "Neu+Wort")),
                 int(LW_RC_NO_ANSWER));
        QCOMPARE(rightsOf(m.id), QList<int>{2});
        QCOMPARE(small("SELECT PASSWORD FROM MEMBERS WHERE ID = 2900").toString(), "alt");
    }

    void deactivateMember_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("controllerFails");
        QTest::addColumn<bool>("controllerCommand"); // carried out by the controller
        QTest::addColumn<int>("controllerRc");
        QTest::newRow("member id 42") << 42 << false << true << 0;
        QTest::newRow("id 0: no controller command") << 0 << false << false << 0;
        QTest::newRow("controller step fails: deactivated all the same, failure told")
            << 43 << true << false << int(LW_RC_NO_ANSWER);
    }
    void deactivateMember() {
        QFETCH(int, id);
        QFETCH(bool, controllerFails);
        QFETCH(bool, controllerCommand);
        QFETCH(int, controllerRc);
        // INSERT OR REPLACE lets the row be re-created if it already exists. The personnel number
        // is the id prefixed with 9, so id 42 gives 942 and id 0 gives 90.
        QVERIFY(m_small.exec(0, QString("INSERT OR REPLACE INTO MEMBERS (ID, LASTNAME, ACTIVE, "
                                        "PERSNUMBER) VALUES (%1, 'Weg', 1, 9%1)")
                                    .arg(id)));
        // The CONTROLLER row can only disappear if the controller command ran. That is how the
        // later check tells the three rows apart.
        QVERIFY(m_small.exec(0, QString("INSERT INTO CONTROLLER VALUES (%1)").arg(id)));
        const int commands = small("SELECT COUNT(*) FROM COMMANDS").toInt();
        const int seq = lastChangeSeq();
        if (controllerFails)
            QVERIFY(m_small.setFault("garbage", {}, 14));

        // Starting at -1 proves that deactivateMember writes the controller rc in every row,
        // including the ones where it is 0.
        int controller = -1;
        QCOMPARE(m_api->deactivateMember(id, &controller), 0);
        QCOMPARE(controller, controllerRc);
        QCOMPARE(small("SELECT COUNT(*) FROM COMMANDS").toInt(),
                 commands + (controllerCommand ? 1 : 0));
        if (controllerCommand) {
            const auto last = m_small.query(0, "SELECT DVCMD, USERID FROM COMMANDS ORDER BY SEQ "
                                               "DESC LIMIT 1");
            QCOMPARE(last[0], (QVariantList{1, id}));
        }
        QCOMPARE(
            small(QString("SELECT COUNT(*) FROM CONTROLLER WHERE USERID = %1").arg(id)).toInt(),
            controllerCommand ? 0 : 1);
        // Every row logs the single ACTIVE = 0 update, so the member is deactivated even when the
        // controller step fails or is skipped.
        QCOMPARE(changeTexts(seq),
                 QStringList{QString("UPDATE MEMBERS SET ACTIVE = 0 WHERE ID = %1").arg(id)});
        QCOMPARE(small(QString("SELECT ACTIVE FROM MEMBERS WHERE ID = %1").arg(id)).toInt(), 0);
    }

    void controllerUserList() {
        QVERIFY(m_small.exec(0, "DELETE FROM CONTROLLER"));
        QVERIFY(m_small.exec(0, "INSERT INTO CONTROLLER VALUES (5), (17), (4711)"));
        QCOMPARE(m_api->readControllerUserList(), 0);
        QCOMPARE(m_api->controllerUserList(), (QList<int>{5, 17, 4711}));
        // A failed command keeps the old list, and a member table read with it is not complete.
        QVERIFY(m_small.setFault("garbage", {}, 14));
        QVERIFY(m_api->readControllerUserList() != 0);
        QCOMPARE(m_api->controllerUserList(), (QList<int>{5, 17, 4711}));
        // complete starts as true, so a false afterwards shows readMembers set it itself.
        bool complete = true;
        QVERIFY(!m_api->readMembers(&complete).isEmpty());
        QVERIFY(!complete);
        QVERIFY(m_small.clearFault());
        m_api->readMembers(&complete);
        QVERIFY(complete);
    }

    void controllerCommandItems_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("userId");
        QTest::addColumn<int>("sentUserId");
        QTest::newRow("command 1 sends the user id") << 1 << 77 << 77;
        QTest::newRow("command 2 does not") << 2 << 77 << 0;
    }
    void controllerCommandItems() {
        QFETCH(int, command);
        QFETCH(int, userId);
        QFETCH(int, sentUserId);
        // Command 1 records the user id it is given, while command 2 records 0 even though 77 is
        // passed.
        QCOMPARE(m_api->execDvSerial(false, command, userId), 0);
        const auto last =
            m_small.query(0, "SELECT DVCMD, USERID FROM COMMANDS ORDER BY SEQ DESC LIMIT 1");
        QCOMPARE(last[0], (QVariantList{command, sentUserId}));
    }

    void asyncControllerCommandReturnsPreviousRc() {
        LockMember unknown = member(0, "Niemand", 999, 1);
        // Lock user 999 is not known to the box, so the command ends with rc 3, and lastRc keeps
        // that value.
        QCOMPARE(m_api->shortAdmission(unknown), 3); // unknown lock user: rc 3
        QCOMPARE(m_api->lastRc(), 3);
        const int commands = small("SELECT COUNT(*) FROM COMMANDS").toInt();
        // An asynchronous command returns the rc stored from the previous command right away, not
        // its own. Its own result appears in lastRc only after waitForReply.
        QCOMPARE(m_api->execDvSerial(true, 2, 0), 3);
        QCOMPARE(m_api->pendingRequest(), int(LW_API_HTTP_DVSERIAL)); // returned before the reply
        QCOMPARE(m_api->waitForReply(20), 0);
        QCOMPARE(m_api->lastRc(), 0);
        QCOMPARE(small("SELECT COUNT(*) FROM COMMANDS").toInt(), commands + 1);
    }

    void lockTime() {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const int t = m_api->getLockTime();
        // The box clock must be within 5 s of local time. Under the fault that follows, the result
        // is 0 rather than the time just read.
        QVERIFY2(qAbs(t - now) <= 5, qPrintable(QString::number(t)));
        QVERIFY(m_small.setFault("garbage", {}, 2));
        QCOMPARE(m_api->getLockTime(), 0); // never an old time stamp
    }

    void shortAdmission_data() {
        QTest::addColumn<int>("lockUser");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("faultCmd");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("releaseSent");
        QTest::newRow("released") << 31 << "" << 0 << 0 << true;
        QTest::newRow("no lock user: nothing sent") << 0 << "" << 0 << 8 << false;
        QTest::newRow("negative lock user") << -2 << "" << 0 << 8 << false;
        QTest::newRow("lock time unreadable") << 31 << "garbage" << 2 << 1 << false;
        QTest::newRow("lock in use") << 31 << "in-use" << 4 << 130 << true;
        QTest::newRow("no answer") << 31 << "no-reply" << 4 << int(LW_STATE_TIMEOUT) << true;
        QTest::newRow("unknown lock user") << 9999 << "" << 0 << 3 << true;
    }
    void shortAdmission() {
        QFETCH(int, lockUser);
        QFETCH(QString, fault);
        QFETCH(int, faultCmd);
        QFETCH(int, result);
        QFETCH(bool, releaseSent);
        // Member 3100 always holds lock user 31 in the box. The member passed to the client
        // carries the row's lock user, so 9999 is a number the box does not know.
        QVERIFY(m_small.exec(0, "INSERT OR REPLACE INTO MEMBERS (ID, LASTNAME, ACTIVE, PERSNUMBER, "
                                "LOCKUSER) VALUES (3100, 'Fern', 1, 31000, 31)"));
        if (!fault.isEmpty()) {
            QVERIFY(m_small.setFault(fault, {}, faultCmd));
        }
        // Under no-reply the wait lasts until the limit, so the scale drops to 0.02 to keep that
        // wait short; init restores kScale.
        if (fault == "no-reply") {
            Utils::setTimeScale(0.02);
        }
        const int requests = m_small.requestCount();
        const int releases = small("SELECT COUNT(*) FROM RELEASES").toInt();
        LockMember m = member(3100, "Fern", lockUser, 31000);

        QCOMPARE(m_api->shortAdmission(m), result);
        // A lock user of 0 or below is refused with 8 before any request is sent.
        if (lockUser <= 0) {
            QCOMPARE(m_small.requestCount(), requests);
        }
        if (fault != "no-reply") {
            QCOMPARE(small("SELECT COUNT(*) FROM RELEASES").toInt(),
                     releases + (releaseSent ? 1 : 0));
        }
        // A successful release logs the lock user, a timestamp within 10 s of now and rc 0 in the
        // newest RELEASES row.
        if (result == 0) {
            const auto last = m_small.query(
                0, "SELECT LOCKUSER, TIMESTAMP, RC FROM RELEASES ORDER BY SEQ DESC LIMIT 1");
            QCOMPARE(last[0].value(0).toInt(), lockUser);
            QVERIFY(qAbs(last[0].value(1).toLongLong() - QDateTime::currentSecsSinceEpoch()) < 10);
            QCOMPARE(last[0].value(2).toInt(), 0);
        }
    }

    void changeFailures_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("no answer") << "no-reply";
        QTest::newRow("unparsable answer stays pending") << "garbage";
    }
    void changeFailures() {
        QFETCH(QString, fault);
        // At 0.02 the 20 s limits of dbChange and querySql become 0.4 s, so both failures end
        // quickly.
        Utils::setTimeScale(0.02);
        QVERIFY(m_small.setFault(fault, {}, 8));
        // Both kinds of fault turn the change into -1.
        QCOMPARE(m_api->dbChange("UPDATE MEMBERS SET TITLE = 'x' WHERE ID = 1", 20, 0), -1);
        // A query that gets no rows twice comes back empty.
        const LwDbResult result = m_api->querySql(LwSqlStatements::selectMembers(), 20);
        QVERIFY(result.rows.isEmpty());
        QVERIFY(m_small.clearFault());
        Utils::setTimeScale(kScale);
        QVERIFY(!m_api->querySql(LwSqlStatements::selectMembers(), 20).rows.isEmpty());
    }

    void passwordAndSession() {
        // The plus sign, ampersand, equals sign, hash, percent sign, semicolon, apostrophe, space
        // and umlaut all need escaping in form encoding or SQL. Only exact storage proves that
        // both were handled.
        const QString secret = QString::fromUtf8("p+a&s=s#w%o;r'd ü");
        QVERIFY(m_small.exec(0, "INSERT OR REPLACE INTO MEMBERS (ID, LASTNAME, ACTIVE, "
                                "PERSNUMBER, PASSWORD) VALUES (3200, 'Pass', 1, 32000, 'alt')"));
        QCOMPARE(m_api->checkSession(20), LwTcpApi::Session::Alive);
        QCOMPARE(m_api->status()->state(), int(LW_STATE_OK));

        // The session ran out: changePassword logs in again before it sends.
        QVERIFY(m_small.expireSessions());
        // The session changes before waitForReply returns, so the new login happens inside
        // changePassword, before the password is sent.
        const QString oldSession = m_api->status()->session();
        m_api->changePassword(32000, secret);
        QVERIFY(m_api->status()->session() != oldSession);
        QCOMPARE(m_api->waitForReply(20), 0);
        QCOMPARE(m_api->status()->state(), int(LW_STATE_OK));
        QCOMPARE(small("SELECT PASSWORD FROM MEMBERS WHERE ID = 3200").toString(), secret);

        // An unknown personnel number still gets a reply, so waitForReply returns 0, but the
        // status records the rejection.
        m_api->changePassword(123456789, "neuesPasswort");
        QCOMPARE(m_api->waitForReply(20), 0);
        QCOMPARE(m_api->status()->state(), int(LW_STATE_PASSWORD_REJECTED));

        // With the session expired again, checkSession reports it as lost and sets the state to
        // match; reconnect makes the client ready again.
        QVERIFY(m_small.expireSessions());
        QCOMPARE(m_api->checkSession(20), LwTcpApi::Session::Lost);
        QCOMPARE(m_api->status()->state(), int(LW_STATE_SESSION_LOST));
        m_api->reconnect();
        QVERIFY(m_api->status()->ready());
    }
};

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestApiMembers)
#include "tst_apimembers.moc"
