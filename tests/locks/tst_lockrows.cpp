// Host specifications, rights look-up and what a poll result turns into: the row snapshot
// built off the GUI thread and the rows the GUI thread builds from it.
#include "locks/LockRowSnapshot.h"
#include "locks/LockwardenConnection.h"
#include "ui/LockTreeBuilder.h"
#include "ui/lwTreeWidgetItem.h"

#include <QIcon>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Builds a lock member with lockUser equal to id; rights hold one list per lock, all three empty
// by default.
LockMember member(int id, const QString &last, const QString &first, qint64 pers, int active,
                  std::array<QList<int>, 3> rights = {}, bool controller = false) {
    LockMember m;
    m.id = id;
    m.lastName = last;
    m.firstName = first;
    m.persNumber = pers;
    m.active = active;
    m.lockUser = id;
    m.rights = rights;
    m.inControllerList = controller;
    return m;
}

// A ready status with a server name and login user number 4711, the input that makes a snapshot
// online.
LwStatusValues onlineStatus() {
    LwStatusValues v;
    v.ready = true;
    v.serverName = QStringLiteral("Tresorraum Nord");
    v.login.userNumber = 4711;
    return v;
}

// QIcon has no equality, so both icons are drawn at 16 pixels and the images compared; a null icon
// never matches.
bool sameIcon(const QIcon &a, const QString &path) {
    return !a.isNull() && a.pixmap(16).toImage() == QIcon(path).pixmap(16).toImage();
}

} // namespace

// Most checks come as a _data table with its test slot; the row tests build a QTreeWidget.
class TestLockRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hostSpec_data();
    void hostSpec();
    void rightLookup_data();
    void rightLookup();
    void offlineText_data();
    void offlineText();
    void onlineSnapshot();
    void snapshotWithoutMembers();
    void snapshotInGermanOrder_data();
    void snapshotInGermanOrder();
    void memberTextKeepsPercentSigns_data();
    void memberTextKeepsPercentSigns();
    void rowsOnline();
    void rowsUnderGreyedRow();
    void rowsOfflineKeepIdentity();
};

// The spec splits at the first colon: with no colon the port is 443, an empty or non-numeric tail
// gives 0, and a:b:c keeps host a since b:c is no number.
void TestLockRows::hostSpec_data() {
    QTest::addColumn<QString>("spec");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("plain") << "192.168.1.20"
                           << "192.168.1.20" << 443;
    QTest::newRow("port") << "192.168.1.20:8080"
                          << "192.168.1.20" << 8080;
    QTest::newRow("explicit 443") << "10.0.0.7:443"
                                  << "10.0.0.7" << 443;
    QTest::newRow("empty tail") << "192.168.1.20:"
                                << "192.168.1.20" << 0;
    QTest::newRow("not a number") << "192.168.1.20:abc"
                                  << "192.168.1.20" << 0;
    QTest::newRow("two colons") << "a:b:c"
                                << "a" << 0;
    QTest::newRow("empty") << ""
                           << "" << 443;
    QTest::newRow("name") << "tresor.example:80"
                          << "tresor.example" << 80;
}

void TestLockRows::hostSpec() {
    QFETCH(QString, spec);
    const LwLoginData login = LockwardenConnection::parseHostSpec(spec);
    QTEST(login.host, "host");
    QTEST(login.port, "port");
}

// Locks 1 to 3 select that lock's list, 0 searches all three, and any other number finds nothing.
void TestLockRows::rightLookup_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("lock");
    QTest::addColumn<bool>("expected");
    // rights: lock 1 {1, 2}, lock 2 {10}, lock 3 {5}
    QTest::newRow("lock 1 has 2") << 2 << 1 << true;
    QTest::newRow("lock 1 lacks 10") << 10 << 1 << false;
    QTest::newRow("lock 2 has 10") << 10 << 2 << true;
    // Through lock 0, 10 is found in lock 2's list and 5 in lock 3's.
    QTest::newRow("any lock has 10") << 10 << 0 << true;
    QTest::newRow("any lock has 5") << 5 << 0 << true;
    QTest::newRow("no lock has 9") << 9 << 0 << false;
    QTest::newRow("lock 4 never") << 10 << 4 << false;
    QTest::newRow("lock -1 never") << 2 << -1 << false;
}

void TestLockRows::rightLookup() {
    QFETCH(int, value);
    QFETCH(int, lock);
    const LockMember m =
        member(1, "A", "B", 1, 1, {QList<int>{1, 2}, QList<int>{10}, QList<int>{5}});
    QTEST(LockwardenConnection::hasRight(m, value, lock), "expected");
}

// States with no text of their own show Offline when the status is not ready.
void TestLockRows::offlineText_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("wrong login") << int(LW_STATE_WRONG_LOGIN) << "Falscher User / Passwort";
    QTest::newRow("update") << int(LW_STATE_UPDATE_NEEDED) << "bitte Software aktualisieren";
    QTest::newRow("permission") << int(LW_STATE_NO_PERMISSION) << "keine Berechtigung";
    QTest::newRow("dual control") << int(LW_STATE_DUAL_CONTROL) << "4-Augen-Konfiguration aktiv!";
    QTest::newRow("certificate") << int(LW_STATE_CERT_UNTRUSTED)
                                 << "Zertifikat nicht vertrauenswürdig";
    QTest::newRow("error") << int(LW_STATE_ERROR) << "Offline";
    QTest::newRow("timeout") << int(LW_STATE_TIMEOUT) << "Offline";
    QTest::newRow("password rejected") << int(LW_STATE_PASSWORD_REJECTED) << "Offline";
    // Ready is what makes a snapshot online, so state OK alone still reads Offline.
    QTest::newRow("ok but not ready") << int(LW_STATE_OK) << "Offline";
}

void TestLockRows::offlineText() {
    QFETCH(int, state);
    LwStatusValues v;
    v.state = state;
    v.ready = false;
    // An active member is passed, so the empty user list shows that an offline snapshot drops
    // members.
    const LockRowSnapshot snap = LockRowSnapshot::build(v, {member(1, "Müller", "Anna", 4711, 1)});
    QVERIFY(!snap.online);
    QVERIFY(snap.users.isEmpty());
    QTEST(snap.statusText, "text");
}

void TestLockRows::onlineSnapshot() {
    const QList<LockMember> members = {
        member(3, "Müller", "", 4711, 1),
        member(4, "Müller", "Anna", 4711, 1),
        member(5, "Weiß", "Inge", 12, 0),                              // inactive
        member(6, "Jäger", "Olaf", 9000000000LL, 1, {{{}, {}, {10}}}), // right 10, lock 3
        member(7, "Köhler", "Eva", 77, 1, {}, true),                   // controller list
    };
    // The inactive member 5 is left out, and a personnel number past 32 bits prints whole.
    const LockRowSnapshot snap = LockRowSnapshot::build(onlineStatus(), members);
    QVERIFY(snap.online);
    QCOMPARE(snap.statusText, QStringLiteral("Online: 4711"));
    QCOMPARE(snap.serverName, QStringLiteral("Tresorraum Nord"));
    QVERIFY(snap.hasUserGroup);
    QStringList texts;
    for (const auto &u : snap.users)
        texts << u.text;
    // Active members only, in the order the tree shows them.
    QCOMPARE(texts, QStringList({"Jäger, Olaf (9000000000)", "Köhler, Eva (77)", "Müller (4711)",
                                 "Müller, Anna (4711)"}));
    // The first row is the member with right 10 on lock 3; right 10 on any lock sets
    // remoteRelease, which the last row lacks.
    QVERIFY(snap.users[0].remoteRelease);
    QVERIFY(!snap.users[3].remoteRelease);
    QVERIFY(snap.users[1].inControllerList);
    QVERIFY(!snap.users[2].inControllerList);
    // A last name without a first name sorts before the same last name with one, so member 4 comes
    // last.
    QCOMPARE(snap.users[3].member.id, 4);
}

// hasUserGroup tells whether any member came at all, not whether any row is shown.
void TestLockRows::snapshotWithoutMembers() {
    const LockRowSnapshot none = LockRowSnapshot::build(onlineStatus(), {});
    QVERIFY(!none.hasUserGroup);
    // Only inactive members: the group exists but stays empty.
    const LockRowSnapshot inactive =
        LockRowSnapshot::build(onlineStatus(), {member(1, "Weiß", "Inge", 12, 0)});
    QVERIFY(inactive.hasUserGroup);
    QVERIFY(inactive.users.isEmpty());
}

void TestLockRows::snapshotInGermanOrder_data() {
    QTest::addColumn<QStringList>("lastNames"); // every second one with first name "Anna"
    QTest::addColumn<QList<int>>("order");      // positions in lastNames, as the tree shows them
    // Expected: Anders, then "anders, Anna", then beck before Beck (texts equal but for case,
    // lowercase first), then Zander.
    QTest::newRow("letters and case")
        << QStringList{"beck", "Zander", "Beck", "anders", "Anders"} << QList<int>{4, 3, 0, 2, 1};
    // Umlauts compare as their base letters: Ärger comes before Arndt because g precedes n; the
    // full order is Ärger, Arndt, Oz, Özdemir, Ü, Zöllner.
    QTest::newRow("umlauts sort with their base letters")
        << QStringList{"Özdemir", "Zöllner", "Oz", "Ärger", "Arndt", "Ü"}
        << QList<int>{3, 4, 2, 0, 5, 1};
    QTest::newRow("seen in the demo")
        << QStringList{"Zeta", "Özdemir", "Brückner", "Bäcker"} << QList<int>{3, 2, 1, 0};
    // Expected order: D'Angelo, Dell'Oro, Maier-Löhr, "Maier, Anna", O'Brien, "Obrien, Anna".
    QTest::newRow("apostrophes and hyphens")
        << QStringList{"O'Brien", "Obrien", "Maier-Löhr", "Maier", "D'Angelo", "Dell'Oro"}
        << QList<int>{4, 5, 2, 3, 0, 1};
    // Positions 0 and 2 give the same text, Weiß (4711), and keep their list order, so equal texts
    // are not swapped.
    QTest::newRow("equal texts keep list order")
        << QStringList{"Weiß", "Groß", "Weiß", "Weiß"} << QList<int>{1, 0, 2, 3};
}

// The worker sorts the lock users by German collation, whatever the machine's locale is.
void TestLockRows::snapshotInGermanOrder() {
    QFETCH(QStringList, lastNames);
    QFETCH(QList<int>, order);
    QList<LockMember> members;
    for (int i = 0; i < lastNames.size(); ++i)
        members << member(i + 10, lastNames[i], i % 2 ? "Anna" : "", 4711, 1);
    const LockRowSnapshot snap = LockRowSnapshot::build(onlineStatus(), members);
    QList<int> shown;
    for (const LockRowSnapshot::UserRow &u : snap.users)
        shown << u.member.id - 10;
    QCOMPARE(shown, order);
}

void TestLockRows::memberTextKeepsPercentSigns_data() {
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("text");
    QTest::newRow("marker in the last name") << "Müller%1"
                                             << ""
                                             << "Müller%1 (4711)";
    QTest::newRow("marker in the first name") << "Müller"
                                              << "An%1na"
                                              << "Müller, An%1na (4711)";
    QTest::newRow("every marker") << "%1%2"
                                  << "%3 %"
                                  << "%1%2, %3 % (4711)";
}

// Names are taken as they are: a "%" in a name never takes up the personnel number.
void TestLockRows::memberTextKeepsPercentSigns() {
    QFETCH(QString, lastName);
    QFETCH(QString, firstName);
    QFETCH(QString, text);
    const LockMember m = member(3, lastName, firstName, 4711, 1);
    QCOMPARE(LockRowSnapshot::memberText(m), text);
    // The snapshot row uses the same text as memberText; value(0) gives a default row if no user
    // came, so the comparison fails rather than reading past the end.
    QCOMPARE(LockRowSnapshot::build(onlineStatus(), {m}).users.value(0).text, text);
}

void TestLockRows::rowsOnline() {
    QTreeWidget tree;
    auto *root = new lwTreeWidgetItem;
    tree.addTopLevelItem(root);
    auto *row = new lwTreeWidgetItem;
    row->kind = lwTreeWidgetItem::KindLockNew;
    row->setText(0, "127.0.0.1");
    root->addChild(row);
    auto *connection = reinterpret_cast<LockwardenConnection *>(0x1); // identity only

    const QList<LockMember> members = {
        member(4, "Zander", "Udo", 2, 1),
        member(3, "Müller", "", 4711, 1),
        member(6, "Jäger", "Olaf", 9, 1, {{{}, {}, {10}}}),
        member(7, "Köhler", "Eva", 77, 1, {}, true),
    };
    // Stale children from an earlier poll are replaced.
    row->addChild(new lwTreeWidgetItem);
    // apply must drop the stale child added above and build the branch anew.
    LockTreeBuilder::apply(row, connection, LockRowSnapshot::build(onlineStatus(), members));

    // The row takes the online kind and the server name, points lockItem at itself and keeps the
    // given connection pointer.
    QCOMPARE(row->kind, int(lwTreeWidgetItem::KindLockOnline));
    QCOMPARE(row->text(0), QStringLiteral("Tresorraum Nord"));
    QCOMPARE(row->lockItem, row);
    QCOMPARE(row->connection, connection);
    QVERIFY(sameIcon(row->icon(0), ":/ok.png"));
    // Two children, the status row and the user group; the stale child is gone.
    QCOMPARE(row->childCount(), 2);

    auto *status = static_cast<lwTreeWidgetItem *>(row->child(0));
    QCOMPARE(status->text(0), QStringLiteral("Online: 4711"));
    // The online status text is opaque green.
    QCOMPARE(status->foreground(0).color(), QColor(0, 128, 0, 255));
    QCOMPARE(status->kind, int(lwTreeWidgetItem::KindLockOnline));
    // Child rows point lockItem back at the lock row.
    QCOMPARE(status->lockItem, row);

    auto *group = static_cast<lwTreeWidgetItem *>(row->child(1));
    QCOMPARE(group->text(0), QStringLiteral("Benutzer"));
    QVERIFY(group->isExpanded());
    QStringList texts;
    for (int i = 0; i < group->childCount(); ++i)
        texts << group->child(i)->text(0);
    // Users appear in German order whatever the input order; Zander came first in the input.
    QCOMPARE(texts, QStringList({"Jäger, Olaf (9)", "Köhler, Eva (77)", "Müller (4711)",
                                 "Zander, Udo (2)"}));
    auto *jaeger = static_cast<lwTreeWidgetItem *>(group->child(0));
    // The member with right 10 on lock 3 gets the time icon.
    QVERIFY(sameIcon(jaeger->icon(0), ":/time.png"));
    QCOMPARE(jaeger->kind, int(lwTreeWidgetItem::KindLockUser));
    QCOMPARE(jaeger->member().id, 6);
    QCOMPARE(jaeger->lockItem, row);
    QCOMPARE(jaeger->member().firstName, QStringLiteral("Olaf"));
    auto *koehler = static_cast<lwTreeWidgetItem *>(group->child(1));
    // A controller-list member is dark red and has no icon.
    QCOMPARE(koehler->foreground(0).color(), QColor(128, 0, 0, 255));
    QVERIFY(koehler->icon(0).isNull());
    // The tree is left with updates enabled.
    QVERIFY(tree.updatesEnabled());
}

// While its poll runs the lock system row is greyed, and the rows of the new branch arrive
// under it: they must come greyed, all of them, in order, and turn enabled with the row.
void TestLockRows::rowsUnderGreyedRow() {
    QTreeWidget tree;
    auto *row = new lwTreeWidgetItem;
    tree.addTopLevelItem(row);
    row->setExpanded(true);
    auto *connection = reinterpret_cast<LockwardenConnection *>(0x1);
    QList<LockMember> members;
    QStringList expected;
    // 3000 members named Name2999 down to Name0000, zero-padded to four digits so text order is
    // numeric order; the input is the reverse of display order.
    for (int i = 0; i < 3000; ++i) {
        members << member(i + 1, QStringLiteral("Name%1").arg(2999 - i, 4, 10, QLatin1Char('0')),
                          "Eva", i, 1);
        // Prepending builds the expected list in ascending order.
        expected.prepend(LockRowSnapshot::memberText(members.last()));
    }
    LockTreeBuilder::apply(row, connection, LockRowSnapshot::build(onlineStatus(), members));
    // Greying the row before the second apply makes the new branch arrive under a disabled row.
    row->setDisabled(true);
    // A second poll replaces the branch while the row is greyed.
    LockTreeBuilder::apply(row, connection, LockRowSnapshot::build(onlineStatus(), members));

    QVERIFY(row->isDisabled());
    QCOMPARE(row->childCount(), 2);
    QTreeWidgetItem *group = row->child(1);
    QCOMPARE(group->text(0), QStringLiteral("Benutzer"));
    QVERIFY(group->isExpanded());
    // Each new row must belong to the tree, not be left detached.
    QCOMPARE(group->treeWidget(), &tree);
    QStringList texts;
    int greyed = 0;
    for (int i = 0; i < group->childCount(); ++i) {
        texts << group->child(i)->text(0);
        greyed += group->child(i)->isDisabled() ? 1 : 0;
        QCOMPARE(group->child(i)->treeWidget(), &tree);
    }
    QCOMPARE(texts, expected);
    // All 3000 user rows are greyed.
    QCOMPARE(greyed, members.size());
    // The status row and the group are greyed too.
    QVERIFY(row->child(0)->isDisabled() && group->isDisabled());

    // Enabling the row again must enable the whole branch below it.
    row->setDisabled(false);
    for (int i = 0; i < group->childCount(); ++i)
        QVERIFY(!group->child(i)->isDisabled());
    QVERIFY(!group->isDisabled());
}

void TestLockRows::rowsOfflineKeepIdentity() {
    QTreeWidget tree;
    auto *row = new lwTreeWidgetItem;
    tree.addTopLevelItem(row);
    auto *connection = reinterpret_cast<LockwardenConnection *>(0x1);
    // First an online poll, so the row gets a server name and the online kind.
    LockTreeBuilder::apply(row, connection,
                           LockRowSnapshot::build(onlineStatus(), {member(1, "A", "B", 1, 1)}));

    LwStatusValues offline;
    offline.state = LW_STATE_WRONG_LOGIN;
    // Then a failed login with no members.
    LockTreeBuilder::apply(row, connection, LockRowSnapshot::build(offline, {}));
    // A system that was online keeps its server name and kind.
    QCOMPARE(row->text(0), QStringLiteral("Tresorraum Nord"));
    QCOMPARE(row->kind, int(lwTreeWidgetItem::KindLockOnline));
    // The icon still switches to the error icon.
    QVERIFY(sameIcon(row->icon(0), ":/error.png"));
    // Only the status row remains; the user group is removed.
    QCOMPARE(row->childCount(), 1);
    auto *status = static_cast<lwTreeWidgetItem *>(row->child(0));
    QCOMPARE(status->text(0), QStringLiteral("Falscher User / Passwort"));
    QCOMPARE(status->foreground(0).color(), QColor(128, 0, 0, 255));
    // The status row is a root-kind row with no connection.
    QCOMPARE(status->kind, int(lwTreeWidgetItem::KindRoot));
    QVERIFY(status->connection == nullptr);
}

// A widget test, so it needs the application object QTEST_MAIN creates.
QTEST_MAIN(TestLockRows)
#include "tst_lockrows.moc"
