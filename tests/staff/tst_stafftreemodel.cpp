/*
 * Checks StaffTreeModel::build, which turns roles, staff records and a role-to-member rights map
 * into a flat node list with the root at index 0, and checks StaffTreeModel::memberText. The
 * helper paths flattens that list into slash-separated text paths and verifies the parent and
 * child links on the way, so each data row only has to state the expected paths. initTestCase
 * makes German the default locale before any case runs. germanOrderWhateverTheLocale switches to
 * the C locale for one build and restores the old default before it compares.
 */
#include "staff/StaffTreeModel.h"

#include <QLocale>
#include <QTest>

using Roles = QList<OrvalisRole>;
using Rights = QHash<int, QList<int>>;

namespace {

// Only id, names and personnel number are set; every other field keeps whatever the type's
// defaults are.
OrvalisMember member(int id, const QString &last, const QString &first, qint64 persNumber) {
    OrvalisMember m;
    m.id = id;
    m.lastName = last;
    m.firstName = first;
    m.persNumber = persNumber;
    return m;
}

// Staff used by every case: L, F (4711) with id 7, a member without first name, and "Meier, Jr.".
QHash<int, OrvalisMember> staff() {
    // Keys equal the ids. Members 7 and 8 differ only in the first name, so their texts show how
    // an empty first name drops the ", F" part: "L, F (4711)" against "L (4711)".
    return {{7, member(7, "L", "F", 4711)},
            {8, member(8, "L", "", 4711)},
            {9, member(9, "Meier, Jr.", "Hans", 9007199254740993LL)}};
}

// The tree as paths in depth-first order of the sorted children; checks the node links and
// that every parent comes before its children on the way.
QStringList paths(const QList<StaffTreeNode> &nodes) {
    QStringList out;
    // A failure comes back as a one-entry list rather than an abort, so QCOMPARE prints it against
    // the expected paths.
    if (nodes.isEmpty() || nodes.at(0).kind != StaffTreeNode::RootNode) {
        return {"<no root>"};
    }
    // Each entry is (node index, path so far), starting at the root with an empty path.
    QList<QPair<int, QString>> stack{{0, QString()}};
    while (!stack.isEmpty()) {
        const auto [index, path] = stack.takeLast();
        const StaffTreeNode &node = nodes.at(index);
        // The root has no text of its own and gives no path.
        if (index != 0) {
            out.append(path);
        }
        // Children are pushed last to first so that takeLast pops the first child next. For
        // children [a, b], b is pushed before a, and a's whole subtree is listed before b.
        for (qsizetype i = node.children.size() - 1; i >= 0; --i) {
            const int child = node.children.at(i);
            // A child must have a higher index than its parent and must point back to it. This
            // makes build emit every parent before its children, and it fails any cycle that
            // reaches the output.
            if (child <= index || nodes.at(child).parent != index) {
                return {"<broken link>"};
            }
            // Direct children of the root get no leading slash.
            const QString prefix = index == 0 ? QString() : path + '/';
            stack.append({child, prefix + nodes.at(child).text});
        }
    }
    return out;
}

} // namespace

class TestStaffTreeModel : public QObject {
    Q_OBJECT
private slots:
    // The console's users sort by German rules, whatever the test machine's locale is.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void build_data();
    void build();
    void nodeContents();
    void longRoleChain();
    void germanOrderWhateverTheLocale();
    void memberTextKeepsPercentSigns_data();
    void memberTextKeepsPercentSigns();
};

// A role reads as {id, text, parent id}, as the nesting in the expected paths shows. Rights map a
// role id to member ids.
void TestStaffTreeModel::build_data() {
    QTest::addColumn<Roles>("roles");
    QTest::addColumn<Rights>("rights");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("Technik and Service") << Roles{{2, "Technik", 1}, {3, "Service", 2}} << Rights{}
                                         << QStringList{"Technik", "Technik/Service"};
    // Role 1 and the roles with parent 0 or -1 produce no rows, and neither do members granted to
    // them. A role whose parent is 1 sits directly under the root.
    QTest::newRow("parent 0 skipped, role 1 is the root")
        << Roles{{1, "Zentrale", 0}, {6, "Extern", 0}, {5, "Ohne", -1}, {2, "Technik", 1}}
        << Rights{{1, {7}}, {6, {7}}, {5, {8}}} << QStringList{"Technik"};
    // Both child roles are listed before their ancestor, yet they nest fully. The comma inside
    // member 9's last name stays in the text as it is.
    QTest::newRow("role before its parent")
        << Roles{{7, "Werttransport", 9}, {8, "Fahrer", 7}, {9, "Sicherheit", 1}}
        << Rights{{8, {9}}}
        << QStringList{"Sicherheit", "Sicherheit/Werttransport", "Sicherheit/Werttransport/Fahrer",
                       "Sicherheit/Werttransport/Fahrer/Meier, Jr., Hans (9007199254740993)"};
    // Parent 99 names no role, so Projekt is placed under the root beside Technik.
    QTest::newRow("unknown parent under the root")
        << Roles{{2, "Technik", 1}, {12, "Projekt", 99}} << Rights{{12, {8}}}
        << QStringList{"Projekt", "Projekt/L (4711)", "Technik"};
    // A member granted in two roles gets one row under each of them.
    QTest::newRow("member in two roles, both texts")
        << Roles{{2, "Technik", 1}, {3, "Service", 2}} << Rights{{2, {7}}, {3, {7, 8}}}
        << QStringList{"Technik", "Technik/L, F (4711)", "Technik/Service",
                       "Technik/Service/L (4711)", "Technik/Service/L, F (4711)"};
    // Ids 42 and 13 are not in staff() and are dropped. The repeated 7 yields a single row.
    QTest::newRow("unknown and repeated member ids")
        << Roles{{2, "Technik", 1}} << Rights{{2, {42, 7, 7, 13}}}
        << QStringList{"Technik", "Technik/L, F (4711)"};
    // Role and member rows are sorted together by text: under Technik, "L, F" comes before "Meier"
    // and "Service".
    QTest::newRow("children sorted by text")
        << Roles{{4, "Kasse", 1}, {2, "Technik", 1}, {5, "Archiv", 1}, {3, "Service", 2}}
        << Rights{{2, {9, 7}}}
        << QStringList{"Archiv",
                       "Kasse",
                       "Technik",
                       "Technik/L, F (4711)",
                       "Technik/Meier, Jr., Hans (9007199254740993)",
                       "Technik/Service"};
    // The locale's collation, not the order of the code units: under German rules "apfel"
    // and "Ärger" come before "Bank".
    QTest::newRow("children collated, not sorted by code unit")
        << Roles{{2, "Zoll", 1}, {3, "Bank", 1}, {4, "\u00c4rger", 1}, {5, "apfel", 1}} << Rights{}
        << QStringList{"apfel", "\u00c4rger", "Bank", "Zoll"};
    // The second entry for id 2 replaces the first, and Service still hangs under it.
    QTest::newRow("repeated role id: the later entry")
        << Roles{{2, "Technik", 1}, {3, "Service", 2}, {2, "Technik Neu", 1}} << Rights{}
        << QStringList{"Technik Neu", "Technik Neu/Service"};
    // Roles 5 and 6 name each other as parent, and role 4 names itself. The expected paths put A
    // under the root with B below it, and Selbst under the root.
    QTest::newRow("cycle and self parent under the root")
        << Roles{{5, "A", 6}, {6, "B", 5}, {4, "Selbst", 4}} << Rights{{6, {7}}}
        << QStringList{"A", "A/B", "A/B/L, F (4711)", "Selbst"};
    // With no roles the list is empty, yet paths still finds a root node. The right for role 2 has
    // no role to attach to.
    QTest::newRow("empty directory") << Roles{} << Rights{{2, {7}}} << QStringList{};
}

void TestStaffTreeModel::build() {
    QFETCH(Roles, roles);
    QFETCH(Rights, rights);
    QFETCH(QStringList, expected);
    QCOMPARE(paths(StaffTreeModel::build(roles, staff(), rights)), expected);
}

// Role rows carry their id, member rows the whole member record.
void TestStaffTreeModel::nodeContents() {
    // Expected nodes: the root at 0, the role at 1, member 9 at 2.
    const QList<StaffTreeNode> nodes =
        StaffTreeModel::build({{2, "Technik", 1}}, staff(), Rights{{2, {9}}});
    QCOMPARE(nodes.size(), 3);
    QCOMPARE(nodes.at(1).kind, int(StaffTreeNode::RoleNode));
    QCOMPARE(nodes.at(1).roleId, 2);
    const StaffTreeNode &row = nodes.at(2);
    QCOMPARE(row.kind, int(StaffTreeNode::MemberNode));
    QCOMPARE(row.member.id, 9);
    QCOMPARE(row.member.lastName, QStringLiteral("Meier, Jr."));
    QCOMPARE(row.member.persNumber, 9007199254740993LL);
    // member() never sets lockUser or active, so these lines fix the values the node's record
    // carries for them.
    QCOMPARE(row.member.lockUser, -1);
    QCOMPARE(row.member.active, 1);
}

// A chain of thousands of roles, each arriving before its parent, builds without recursion.
void TestStaffTreeModel::longRoleChain() {
    // Ids run from 20001 down to 2, each with parent id - 1, so every role arrives before its
    // parent. Role 2 has parent 1 and so goes under the root. Total nodes: 1 root + 20000 roles +
    // 1 member = 20002.
    const int depth = 20000;
    Roles roles;
    for (int id = depth + 1; id >= 2; --id) {
        roles.append({id, QStringLiteral("R%1").arg(id), id - 1});
    }
    const QList<StaffTreeNode> nodes = StaffTreeModel::build(roles, staff(), {{depth + 1, {7}}});
    QCOMPARE(nodes.size(), depth + 2);
    int index = 0;
    // Following 20000 single-child links from the root ends at R20001, the deepest role. Its one
    // child is member 7.
    for (int level = 0; level < depth; ++level) {
        QCOMPARE(nodes.at(index).children.size(), qsizetype(1));
        index = nodes.at(index).children.at(0);
    }
    QCOMPARE(nodes.at(index).text, QStringLiteral("R%1").arg(depth + 1));
    QCOMPARE(nodes.at(nodes.at(index).children.at(0)).text, QStringLiteral("L, F (4711)"));
}

// The staff branch sorts as the lock users do, by German rules, also on a machine whose own
// locale is another (the demo runs in the C locale).
void TestStaffTreeModel::germanOrderWhateverTheLocale() {
    // The old default is restored before QCOMPARE, because a failing compare returns from the slot
    // and would leave the C locale set for later cases.
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    const QStringList shown = paths(StaffTreeModel::build(
        {{2, "Zeta", 1}, {3, "Brückner", 1}, {4, "\u00d6zdemir", 1}, {5, "B\u00e4cker", 1}},
        staff(), Rights{}));
    QLocale::setDefault(before);
    // Under German collation "Bäcker" sorts as "Backer" before "Brückner", and "Özdemir" falls
    // between B and Z.
    QCOMPARE(shown, (QStringList{"B\u00e4cker", "Brückner", "\u00d6zdemir", "Zeta"}));
}

// The names hold argument markers such as %1. The expected text repeats them unchanged, with the
// number only in the parentheses.
void TestStaffTreeModel::memberTextKeepsPercentSigns_data() {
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

// A "%" in a staff member's name never takes up the personnel number.
void TestStaffTreeModel::memberTextKeepsPercentSigns() {
    QFETCH(QString, lastName);
    QFETCH(QString, firstName);
    QFETCH(QString, text);
    QCOMPARE(StaffTreeModel::memberText(member(7, lastName, firstName, 4711)), text);
}

QTEST_GUILESS_MAIN(TestStaffTreeModel)
#include "tst_stafftreemodel.moc"
