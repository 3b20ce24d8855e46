// A desired-state file read against a lock list, and the plan made from it: malformed files
// give one message naming line and column and no rows; the plan adds, reactivates, changes,
// deactivates and exempts exactly as the file and the boxes' member tables say, counts rows
// outside their dates as absent, and finds nothing to do on a snapshot of the fleet itself.
#include "policy/DesiredStateFile.h"
#include "policy/DesiredStatePlan.h"
#include "policy/DesiredStateReader.h"

#include <QtTest>

namespace {

// The exact header the snapshot writes, with CRLF, so that every test file is read as if the
// snapshot had written it.
const QByteArray header = QByteArray(DesiredStateFile::header) + "\r\n";
const QStringList hostPorts{"tresor.example:443", "10.0.0.2:8443"};
// Maps a server name, as a file may use it in the locks field, to one of the host:port entries
// above.
const QHash<QString, QString> serverNames{{"Tresorraum", "10.0.0.2:8443"}};
// A fixed day, so that every validity edge lands on a known date.
const QDate today(2026, 12, 14);

DesiredStateReader::Result read(const QByteArray &body) {
    return DesiredStateReader::read(header + body, hostPorts, serverNames);
}

// Unlike the file test's helper, the member id is the lock user number plus 100, so a plan that
// confused the two would show up (lock user 3 becomes member id 103).
LockMember member(qint64 persNumber, int lockUser, const QString &lastName,
                  std::array<QList<int>, 3> rights = {}, int active = 1) {
    LockMember m;
    m.persNumber = persNumber;
    m.lockUser = lockUser;
    m.id = lockUser + 100;
    m.lastName = lastName;
    m.firstName = QStringLiteral("Anna");
    m.active = active;
    m.rights = rights;
    return m;
}

DesiredStatePlan::System online(const QString &hostPort, const QList<LockMember> &members) {
    DesiredStatePlan::System system;
    system.hostPort = hostPort;
    system.state = QStringLiteral("online");
    system.members = members;
    // The console's login user. A row or member with this personnel number is exempted, not
    // written.
    system.loginUser = 4711;
    return system;
}

// "action:persNumber" for every change of the system's plan, in plan order.
QStringList actions(const DesiredStatePlan::SystemPlan &plan) {
    // For each change in order, builds a string such as "add:20" from the action's key and the
    // personnel number.
    QStringList out;
    for (const DesiredStatePlan::PlannedChange &change : plan.changes) {
        out << QStringLiteral("%1:%2")
                   .arg(DesiredStatePlan::actionKey(change.action))
                   .arg(change.persNumber);
    }
    return out;
}

} // namespace

// Lets QFETCH carry a list of fields as a data column.
Q_DECLARE_METATYPE(QList<DesiredStatePlan::Field>)

class TestDesiredStatePlan : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the line and column the error must name, plus a piece of its text. Column 0
    // stands for the whole line, or for the whole file where the header or the encoding fails.
    void malformedFiles_data() {
        QTest::addColumn<QByteArray>("file"); // whole file, header included unless it is wrong
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("said");
        QTest::newRow("other header")
            << QByteArray("Personalnummer;Name\r\n") << 1 << 0 << "Kopfzeile";
        QTest::newRow("empty file") << QByteArray() << 1 << 0 << "Kopfzeile";
        QTest::newRow("too few fields") << header + "1;A;B;;*;\r\n" << 2 << 0 << "6 Felder";
        QTest::newRow("personnel number not a number") << header + "# Kommentar\r\nx1;A;B;;*;;;\r\n"
                                                       << 3 << 1 << "x1";
        QTest::newRow("personnel number zero") << header + "0;A;B;;*;;;\r\n" << 2 << 1 << "0";
        // Of the locks field (column 5) only the unknown entry is quoted, not the known one before
        // it.
        QTest::newRow("unknown system") << header + "1;A;B;;tresor.example|anders:1;;;\r\n"
                                        << 2 << 5 << "anders:1";
        QTest::newRow("no system") << header + "1;A;B;;;;;\r\n" << 2 << 5 << "Kein Schloss";
        QTest::newRow("lock 4") << header + "1;A;B;;*;4:2;;\r\n" << 2 << 6 << "4:2";
        QTest::newRow("right 100") << header + "1;A;B;;*;1:100;;\r\n" << 2 << 6 << "1:100";
        // A right with no "lock:" prefix is refused, and the entry shows in quotes.
        QTest::newRow("right without lock") << header + "1;A;B;;*;2;;\r\n" << 2 << 6 << "\"2\"";
        QTest::newRow("date") << header + "1;A;B;;*;;31.02.2026;\r\n" << 2 << 7 << "31.02.2026";
        QTest::newRow("end before start") << header + "1;A;B;;*;;2026-12-01;2026-11-30\r\n"
                                          << 2 << 8 << "Ende";
        QTest::newRow("same person twice on one system")
            << header + "1;A;B;;tresor.example;;;\r\n2;C;D;;*;;;\r\n1;A;B;;*;;;\r\n"
            << 4 << 5 << "Zeile 2";
        QTest::newRow("quote not closed") << header + "1;\"A;B;;*;;;\r\n"
                                          << 2 << 2 << "Anführungszeichen";
        QTest::newRow("quote inside a field") << header + "1;A\"x;B;;*;;;\r\n"
                                              << 2 << 2 << "Anführungszeichen";
        QTest::newRow("not UTF-8") << header + "1;M\xfcller;B;;*;;;\r\n" << 1 << 0 << "UTF-8";
    }
    void malformedFiles() {
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, said);
        const DesiredStateReader::Result result =
            DesiredStateReader::read(file, hostPorts, serverNames);
        // On any error the result holds no rows at all, not the rows read before the bad line.
        QVERIFY(!result.ok());
        QVERIFY(result.rows.isEmpty());
        QCOMPARE(result.errorLine, line);
        QCOMPARE(result.errorColumn, column);
        QVERIFY2(result.error.contains(said), qPrintable(result.error));
        QVERIFY2(result.error.contains(QStringLiteral("Zeile %1").arg(line)),
                 qPrintable(result.error));
    }

    void wellFormedRows() {
        const DesiredStateReader::Result result =
            read("# Kommentarzeile\r\n"
                 "\r\n"
                 "10;'=Müller;\"Anna; \"\"Anni\"\"\";Dr.;tresor.example|Tresorraum;1:3 1:2 3:10;"
                 "01.12.2026;2026-12-31\n"
                 "5000010310;\"Zwei\nZeilen\";B;;*;Vorlage;;\r\n");
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.rows.size(), 2);
        const DesiredStateRow &row = result.rows[0];
        QCOMPARE(row.line, 4);
        QCOMPARE(row.persNumber, 10);
        // The leading apostrophe is the snapshot's formula guard; reading strips it, so the stored
        // name begins with "=".
        QCOMPARE(row.lastName, QStringLiteral("=Müller")); // the formula guard taken off
        QCOMPARE(row.firstName, QStringLiteral("Anna; \"Anni\""));
        // "Tresorraum" is resolved through serverNames, and the order of the field is kept.
        QCOMPARE(row.systems, (QStringList{"tresor.example:443", "10.0.0.2:8443"}));
        // "1:3 1:2" becomes {2, 3} on lock 1, sorted.
        QCOMPARE(row.rights[0], (QList<int>{2, 3}));
        QCOMPARE(row.rights[2], (QList<int>{10}));
        QCOMPARE(row.validFrom, QDate(2026, 12, 1));
        QCOMPARE(row.validTo, QDate(2026, 12, 31));
        // "*" stands for every known system and "Vorlage" for the standard rights. The number
        // 5000010310 needs 64 bits.
        QVERIFY(result.rows[1].everySystem && result.rows[1].templateRights);
        QCOMPARE(result.rows[1].persNumber, Q_INT64_C(5000010310));
        QCOMPARE(result.rows[1].lastName, QStringLiteral("Zwei\nZeilen"));
        QCOMPARE(result.rows[1].line, 5);
    }

    // The expired row 24 counts as absent. Its deactivation therefore falls among the box's
    // remaining lock users, ordered by lock user (5, 6, 7): that is why it follows exempt:4711.
    // Member 31 (lock user 8) is already inactive and gets nothing. Member 0, who has no number,
    // is exempted.
    void planActions() {
        const DesiredStateReader::Result file = read(
            "20;Neu;Anna;;tresor.example;1:2;;\r\n"           // not on the box: add
            "21;Alt;Anna;;tresor.example;1:2;;\r\n"           // inactive on the box: reactivate
            "22;Umbenannt;Anna;;tresor.example;1:2 2:3;;\r\n" // names and rights differ: change
            "23;Gleich;Anna;;tresor.example;1:2;;\r\n"        // as it should be: nothing
            "24;Abgelaufen;Anna;;tresor.example;1:2;;2026-12-13\r\n" // expired: deactivate
            "25;Künftig;Anna;;tresor.example;1:2;2026-12-15;\r\n"    // not yet: nothing to add
            "4711;Admin;Anna;;tresor.example;;;\r\n"      // the console's own login: exempt
            "26;Vorlage;Anna;;Tresorraum;Vorlage;;\r\n"); // the template's rights
        QVERIFY2(file.ok(), qPrintable(file.error));
        // {7, 1} on lock 1 matches member 26's {1, 7} on the second system, so the template row
        // plans nothing there.
        StdRights stdRights;
        stdRights.rights = {QList<int>{7, 1}, {}, {}};
        const QList<DesiredStatePlan::System> systems{
            online("tresor.example:443", {member(21, 2, "Alt", {QList<int>{2}, {}, {}}, 0),
                                          member(22, 3, "Alt", {QList<int>{2}, {}, {}}),
                                          member(23, 4, "Gleich", {QList<int>{2}, {}, {}}),
                                          member(24, 5, "Abgelaufen", {QList<int>{2}, {}, {}}),
                                          member(30, 6, "Unbekannt"), member(0, 7, "Ohne Nummer"),
                                          member(4711, 1, "Admin", {QList<int>{1}, {}, {}}),
                                          member(31, 8, "Inaktiv", {}, 0)}),
            online("10.0.0.2:8443", {member(26, 1, "Vorlage", {QList<int>{1, 7}, {}, {}})}),
            online("ungeregelt:443", {member(40, 1, "Fremd")})};
        const QList<DesiredStatePlan::SystemPlan> plan =
            DesiredStatePlan::compute(file.rows, systems, stdRights, today);
        // The third system is named by no row: not governed, not in the plan.
        QCOMPARE(plan.size(), 2);
        // The file's changes in its order, then the box's other lock users by number.
        QCOMPARE(actions(plan[0]),
                 (QStringList{"add:20", "reactivate:21", "change:22", "exempt:4711",
                              "deactivate:24", "deactivate:30", "exempt:0"}));
        QCOMPARE(actions(plan[1]), QStringList());

        // Only the fields that differ are listed, with old and new text: the first name and lock 1
        // stay the same. Rights are compared lock by lock as text.
        const DesiredStatePlan::PlannedChange &change = plan[0].changes[2];
        QCOMPARE(change.lockUser, 3);
        QCOMPARE(change.memberId, 103);
        QCOMPARE(change.fields, (QList<DesiredStatePlan::Field>{{"lastName", "Alt", "Umbenannt"},
                                                                {"rights2", "", "3"}}));
        // An added person has no current member, and lock user 0 means that no lock user number is
        // chosen yet.
        const DesiredStatePlan::PlannedChange &added = plan[0].changes[0];
        QVERIFY(!added.current);
        QCOMPARE(added.lockUser, 0);
        QCOMPARE(added.target.rights[0], (QList<int>{2}));
        QCOMPARE(plan[0].changes[1].target.active, 1);

        const DesiredStatePlan::Counts counts = DesiredStatePlan::counts(plan);
        QCOMPARE(counts.add, 1);
        QCOMPARE(counts.reactivate, 1);
        QCOMPARE(counts.change, 1);
        QCOMPARE(counts.deactivate, 2);
        QCOMPARE(counts.exempt, 2);
        // Writes are add, reactivate, change and deactivate: 1 + 1 + 1 + 2 = 5. Exemptions write
        // nothing.
        QCOMPARE(counts.writes(), 5);
    }

    void validityEdges_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("inForce");
        // Both date spellings are used, ISO and day.month.year, so the edges also check that
        // either form is read.
        const QString yesterday = today.addDays(-1).toString("yyyy-MM-dd");
        const QString tomorrow = today.addDays(1).toString("dd.MM.yyyy");
        const QString day = today.toString("yyyy-MM-dd");
        QTest::newRow("no dates") << ""
                                  << "" << true;
        QTest::newRow("from today") << day << "" << true;
        QTest::newRow("until today") << "" << day << true;
        QTest::newRow("today only") << day << day << true;
        QTest::newRow("from tomorrow") << tomorrow << "" << false;
        QTest::newRow("until yesterday") << "" << yesterday << false;
        // Both ends are inclusive: a row is in force from its start date through its end date.
        QTest::newRow("yesterday to tomorrow") << yesterday << tomorrow << true;
    }
    void validityEdges() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, inForce);
        // Outside its dates a row counts as absent: not added where missing, deactivated where
        // present.
        const DesiredStateReader::Result file =
            read(QStringLiteral("20;Neu;Anna;;tresor.example;1:2;%1;%2\r\n"
                                "21;Da;Anna;;10.0.0.2:8443;1:2;%1;%2\r\n")
                     .arg(from, to)
                     .toUtf8());
        QVERIFY2(file.ok(), qPrintable(file.error));
        const QList<DesiredStatePlan::SystemPlan> plan = DesiredStatePlan::compute(
            file.rows,
            {online("tresor.example:443", {}),
             online("10.0.0.2:8443", {member(21, 1, "Da", {QList<int>{2}, {}, {}})})},
            {}, today);
        QCOMPARE(actions(plan[0]), inForce ? QStringList{"add:20"} : QStringList());
        QCOMPARE(actions(plan[1]), inForce ? QStringList() : QStringList{"deactivate:21"});
    }

    // On the box, person 30 is lock user 3, "Alt", "Anna", no title, right 2 on lock 1.
    void fieldChanges_data() {
        QTest::addColumn<QByteArray>("row"); // for person 30, on the box as "Alt;Anna;;1:2"
        QTest::addColumn<QList<DesiredStatePlan::Field>>("fields");
        using F = DesiredStatePlan::Field;
        QTest::newRow("last name")
            << QByteArray("30;Neu;Anna;;*;1:2;;") << QList<F>{{"lastName", "Alt", "Neu"}};
        QTest::newRow("first name")
            << QByteArray("30;Alt;Berta;;*;1:2;;") << QList<F>{{"firstName", "Anna", "Berta"}};
        QTest::newRow("title") << QByteArray("30;Alt;Anna;Dr.;*;1:2;;")
                               << QList<F>{{"title", "", "Dr."}};
        QTest::newRow("right added on lock 3")
            << QByteArray("30;Alt;Anna;;*;1:2 3:10;;") << QList<F>{{"rights3", "", "10"}};
        QTest::newRow("rights taken")
            << QByteArray("30;Alt;Anna;;*;;;") << QList<F>{{"rights1", "2", ""}};
        // The template takes the standard rights, {7, 1} sorted to "1 7" on lock 1 and "3" on lock
        // 2, replacing "2".
        QTest::newRow("template") << QByteArray("30;Alt;Anna;;*;Vorlage;;")
                                  << QList<F>{{"rights1", "2", "1 7"}, {"rights2", "", "3"}};
        QTest::newRow("nothing") << QByteArray("30;Alt;Anna;;*;1:2;;") << QList<F>{};
    }
    void fieldChanges() {
        QFETCH(QByteArray, row);
        QFETCH(QList<DesiredStatePlan::Field>, fields);
        const DesiredStateReader::Result file = read(row + "\r\n");
        QVERIFY2(file.ok(), qPrintable(file.error));
        StdRights stdRights;
        stdRights.rights = {QList<int>{7, 1}, QList<int>{3}, {}};
        const QList<DesiredStatePlan::SystemPlan> plan = DesiredStatePlan::compute(
            file.rows,
            {online("tresor.example:443", {member(30, 3, "Alt", {QList<int>{2}, {}, {}})})},
            stdRights, today);
        QCOMPARE(plan.size(), 1);
        // A row that matches the box gives no change entry at all, not one with an empty field
        // list.
        if (fields.isEmpty()) {
            QVERIFY(plan[0].changes.isEmpty());
            return;
        }
        QCOMPARE(plan[0].changes.size(), 1);
        QCOMPARE(plan[0].changes[0].action, DesiredStatePlan::Change);
        QCOMPARE(plan[0].changes[0].fields, fields);
    }

    // Both systems are named through "*". They stay in the plan as unreachable and plan no
    // changes, unlike a system that no row names.
    void unreachableSystemsPlanNothing() {
        const DesiredStateReader::Result file = read("20;Neu;Anna;;*;1:2;;\r\n");
        QVERIFY(file.ok());
        DesiredStatePlan::System offline;
        offline.hostPort = QStringLiteral("tresor.example:443");
        offline.state = QStringLiteral("offline");
        DesiredStatePlan::System unread = online("10.0.0.2:8443", {});
        // A members list that was never read differs from an empty one: an empty list would plan
        // "add:20".
        unread.members.reset(); // online, but its members were never read
        const QList<DesiredStatePlan::SystemPlan> plan =
            DesiredStatePlan::compute(file.rows, {offline, unread}, {}, today);
        QCOMPARE(plan.size(), 2);
        QVERIFY(!plan[0].reachable && plan[0].changes.isEmpty());
        QVERIFY(!plan[1].reachable && plan[1].changes.isEmpty());
        QCOMPARE(DesiredStatePlan::counts(plan).unreachable, 2);
        // The JSON form keeps each system's state and the unreachable count.
        const QJsonObject json = QJsonDocument::fromJson(DesiredStatePlan::json(plan)).object();
        QCOMPARE(json.value("systems").toArray()[0].toObject().value("state").toString(),
                 QStringLiteral("offline"));
        QCOMPARE(json.value("counts").toObject().value("unreachable").toInt(), 2);
    }

    // A round trip through the snapshot. Three rows come back: member 12 is inactive and member 0
    // has no number. Member 11's right 0 cannot be written, yet the plan expects no change for 11,
    // so that right yields no difference. Only the exemptions remain.
    void snapshotPlansNothing() {
        // The fleet written as a file and read back: nothing to change, whatever the names.
        const QList<LockMember> members{
            member(10, 2, "=Formel", {QList<int>{3, 2}, {}, QList<int>{10}}),
            member(11, 3, "Semi;kolon \"Zitat\"", {QList<int>{0, 5}, {}, {}}),
            member(12, 4, "Inaktiv", {}, 0), member(0, 5, "Ohne Nummer"),
            member(4711, 1, "Admin", {QList<int>{1}, {}, {}})};
        ExportLockSnapshot snap;
        snap.status.login.host = QStringLiteral("tresor.example");
        snap.status.login.port = 443;
        snap.members = members;
        // The port 443 is left out of the written locks field, yet the row matches
        // "tresor.example:443" when it is read back.
        const QByteArray bytes = DesiredStateFile::snapshot({snap}).bytes;
        const DesiredStateReader::Result file =
            DesiredStateReader::read(bytes, hostPorts, serverNames);
        QVERIFY2(file.ok(), qPrintable(file.error));
        QCOMPARE(file.rows.size(), 3);
        const QList<DesiredStatePlan::SystemPlan> plan = DesiredStatePlan::compute(
            file.rows, {online("tresor.example:443", members)}, {}, today);
        QCOMPARE(actions(plan[0]), (QStringList{"exempt:4711", "exempt:0"}));
        QCOMPARE(DesiredStatePlan::counts(plan).writes(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDesiredStatePlan)
#include "tst_desiredstateplan.moc"
