// The access overview of one person and the fleet's access report, built from the lock systems'
// held state: every system gets a row (offline ones say so), rights in the export's words.
#include "export/CsvTableWriter.h"
#include "search/AccessOverview.h"
#include "search/FleetAccessReport.h"

#include <QBuffer>
#include <QtTest>

namespace {

LockMember member(const QString &last, const QString &first, qint64 pers, int lockUser) {
    LockMember m;
    m.lastName = last;
    m.firstName = first;
    m.persNumber = pers;
    m.lockUser = lockUser;
    m.id = lockUser + 100;
    m.active = 1;
    return m;
}

ExportLockSnapshot system(const QString &name, int port, bool ready, int locks,
                          const std::optional<QList<LockMember>> &members) {
    ExportLockSnapshot s;
    s.status.serverName = name;
    s.status.login.host = QStringLiteral("127.0.0.1");
    s.status.login.port = port;
    s.status.ready = ready;
    s.status.numberOfLocks = locks;
    s.members = members;
    return s;
}

// Four systems: the person with rights on two locks, an offline one, one without the person
// (inactive, in the controller's list elsewhere), one whose members were never read.
QList<ExportLockSnapshot> fleet() {
    LockMember anna = member(QString::fromUtf8("Özdemir"), QStringLiteral("Anna"), 4712, 3);
    anna.rights = {QList<int>{1, 2, 3}, QList<int>{10}, QList<int>{}};
    anna.inControllerList = true;
    LockMember other = member(QStringLiteral("Brandt"), QStringLiteral("Olaf"), 99, 4);
    LockMember annaOff = anna;
    annaOff.lockUser = 8;
    annaOff.active = 0;
    annaOff.inControllerList = false;
    return {system(QStringLiteral("Tresor Nord"), 1001, true, 2, QList<LockMember>{other, anna}),
            system(QString(), 1002, false, 0, std::nullopt),
            system(QStringLiteral("Tresor Süd"), 1003, true, 1, QList<LockMember>{annaOff}),
            system(QStringLiteral("Tresor West"), 1004, true, 1, QList<LockMember>{other}),
            system(QStringLiteral("Tresor Ost"), 1005, true, 1, std::nullopt)};
}

QStringList rowTexts(const InfoTable &table, int row) {
    QStringList texts;
    for (const InfoCell &cell : table.rows.at(row))
        texts << cell.displayText();
    return texts;
}

} // namespace

class TestAccessOverview : public QObject {
    Q_OBJECT

private slots:
    void onePersonEverySystem() {
        const AccessOverview::Person anna{QString::fromUtf8("Özdemir"), QStringLiteral("Anna"),
                                          4712};
        const InfoTable table = AccessOverview::build(anna, fleet());
        QVERIFY(table.headerRow);
        QCOMPARE(table.rows.size(), 6);
        QCOMPARE(rowTexts(table, 1), (QStringList{"Tresor Nord", "127.0.0.1:1001", "3", "Ja", "Ja",
                                                  "Admin, Code, Chipkarte", "Fernfreigabe"}));
        QCOMPARE(rowTexts(table, 2),
                 (QStringList{"127.0.0.1", "127.0.0.1:1002", "nicht erreichbar"}));
        QCOMPARE(rowTexts(table, 3), (QStringList{QString::fromUtf8("Tresor Süd"), "127.0.0.1:1003",
                                                  "8", "Nein", "Nein", "Admin, Code, Chipkarte"}));
        QCOMPARE(rowTexts(table, 4), (QStringList{"Tresor West", "127.0.0.1:1004", "kein Zugang"}));
        QCOMPARE(rowTexts(table, 5),
                 (QStringList{"Tresor Ost", "127.0.0.1:1005", "Benutzer nicht gelesen"}));
    }

    // Without a personnel number the name decides; a namesake with a number is someone else.
    void personWithoutNumber() {
        LockMember plain = member(QStringLiteral("Brandt"), QStringLiteral("Olaf"), 0, 5);
        LockMember numbered = member(QStringLiteral("Brandt"), QStringLiteral("Olaf"), 77, 6);
        const AccessOverview::Person olaf{QStringLiteral("Brandt"), QStringLiteral("Olaf"), 0};
        QVERIFY(AccessOverview::isPerson(plain, olaf));
        QVERIFY(!AccessOverview::isPerson(numbered, olaf));
        QVERIFY(!AccessOverview::isPerson(plain, {QStringLiteral("Brandt"), {}, 0}));
    }

    void fleetReport() {
        int skipped = -1;
        const InfoTable table = FleetAccessReport::build(fleet(), &skipped);
        QCOMPARE(skipped, 2);
        QCOMPARE(table.rows.size(), 5); // header and four lock users on reachable systems
        QCOMPARE(rowTexts(table, 2),
                 (QStringList{"4712", QString::fromUtf8("Özdemir, Anna"), "Tresor Nord", "3",
                              "Admin, Code, Chipkarte", "Fernfreigabe", "", "Ja"}));
        QCOMPARE(rowTexts(table, 3).at(2), QString::fromUtf8("Tresor Süd"));
        QCOMPARE(rowTexts(table, 3).at(7), QStringLiteral("Nein"));
        const QString csv = CsvTableWriter::toCsv({table});
        QCOMPARE(csv.count(QLatin1Char('\n')), 5);
        QVERIFY(csv.startsWith(QStringLiteral("Personalnummer\tName\tSchloss\t")));
    }

    // The streamed CSV of the report is byte for byte the CSV writer's form of its table, also
    // for names a spreadsheet would run as formulas, breaks inside a cell, a blank last name, a
    // name of a megabyte.
    void streamedCsvEqualsTable() {
        QList<ExportLockSnapshot> systems = fleet();
        QList<LockMember> odd{
            member(QStringLiteral("=SUM(A1)"), QStringLiteral("Eve"), 1, 11),
            member(QStringLiteral("Tab\tName"), QStringLiteral("Li\nne"), 2, 12),
            member(QStringLiteral("  "), QStringLiteral("+49 Anruf"), 3, 13),
            member(QStringLiteral("Solo"), QString(), 4, 14),
            member(QStringLiteral(" -Minus"), QStringLiteral("Mo"), 5, 15),
            // A row longer than the writer's block.
            member(QString(300000, QChar(0x20ac)), QStringLiteral("Lang"), 6, 16)};
        odd[1].rights = {QList<int>{1, 2, 9}, QList<int>{3, 5, 7, 8}, QList<int>{10}};
        odd[2].active = 0;
        systems.append(system(QStringLiteral("@Tresor\tNeu"), 1006, true, 3, odd));
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QCOMPARE(FleetAccessReport::writeCsv(buffer, systems), 10);
        const QString expected = CsvTableWriter::toCsv({FleetAccessReport::build(systems)});
        QCOMPARE(QString::fromUtf8(buffer.data()), expected);
        QVERIFY(expected.contains(QStringLiteral("'=SUM(A1), Eve\t'@Tresor Neu\t")));
        // Blank last name: the cell starts with ", " and needs no guard.
        QVERIFY(expected.contains(QStringLiteral("\t  , +49 Anruf\t")));
    }
};

QTEST_GUILESS_MAIN(TestAccessOverview)
#include "tst_accessoverview.moc"
