// The desired-state file as the fleet's snapshot writes it: the exact header, one row per
// system and active lock user with a personnel number, rights spelled out lock by lock,
// fields quoted and guarded so that a spreadsheet or a reader gets back what was written.
#include "policy/DesiredStateFile.h"

#include <QtTest>

namespace {

// Builds a lock user whose member id equals its lock user number, with the first name fixed to
// "Anna"; rights hold one list per lock, three locks in all, and active defaults to 1.
LockMember member(qint64 persNumber, int lockUser, const QString &lastName,
                  std::array<QList<int>, 3> rights = {}, int active = 1) {
    LockMember m;
    m.persNumber = persNumber;
    m.lockUser = lockUser;
    m.id = lockUser;
    m.lastName = lastName;
    m.firstName = QStringLiteral("Anna");
    m.active = active;
    m.rights = rights;
    return m;
}

// A read system for the snapshot: host and port come from the login, and ready is set so the
// system counts as read.
ExportLockSnapshot system(const QString &host, int port, const QList<LockMember> &members) {
    ExportLockSnapshot snap;
    snap.status.login.host = host;
    snap.status.login.port = port;
    snap.status.ready = true;
    snap.members = members;
    return snap;
}

} // namespace

class TestDesiredStateFile : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a field's text with what the file must hold for it. The formula guard goes on
    // first and the quoting after it, so the apostrophe ends up inside the quotes.
    void field_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "Müller"
                               << "Müller";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("separator quoted") << "a;b"
                                          << "\"a;b\"";
        QTest::newRow("quote doubled") << "O\"Brien"
                                       << "\"O\"\"Brien\"";
        QTest::newRow("line break quoted") << "a\nb"
                                           << "\"a\nb\"";
        QTest::newRow("formula guarded") << "=1+2"
                                         << "'=1+2";
        QTest::newRow("formula guarded, then quoted") << "=a;b"
                                                      << "\"'=a;b\"";
        QTest::newRow("apostrophe kept") << "O'Brien"
                                         << "O'Brien";
        // Only a minus that begins a longer text is taken for a formula; a lone one is written as
        // it is.
        QTest::newRow("a lone minus is no formula") << "-"
                                                    << "-";
    }
    void field() {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QCOMPARE(DesiredStateFile::field(text), written);
    }

    // Rights are written as lock:right pairs separated by spaces, with lock 1 first.
    void rightsText_data() {
        QTest::addColumn<QList<int>>("lock1");
        QTest::addColumn<QList<int>>("lock2");
        QTest::addColumn<QList<int>>("lock3");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QList<int>{} << QList<int>{} << QList<int>{} << "";
        // Lock 1 holds {3, 2} and is written "1:2 1:3", so the order within a lock is ascending
        // whatever the stored order.
        QTest::newRow("sorted per lock, locks in order")
            << QList<int>{3, 2} << QList<int>{10} << QList<int>{1} << "1:2 1:3 2:10 3:1";
        QTest::newRow("duplicates once")
            << QList<int>{7, 7} << QList<int>{} << QList<int>{} << "1:7";
        // Right 0 and ids above 99 cannot be named in the file.
        QTest::newRow("outside 1 to 99 left out")
            << QList<int>{0, 99, 100} << QList<int>{} << QList<int>{} << "1:99";
    }
    void rightsText() {
        QFETCH(QList<int>, lock1);
        QFETCH(QList<int>, lock2);
        QFETCH(QList<int>, lock3);
        QFETCH(QString, text);
        QCOMPARE(DesiredStateFile::rightsText(member(1, 1, "A", {lock1, lock2, lock3})), text);
    }

    // The first system drops three of its five members. The inactive one is dropped without a
    // count, the one without a number raises withoutPersNumber, and the second member with number
    // 10 raises duplicates. The first system's port 443 is left out of its locks field, while port
    // 8443 is kept. Person 10 on the second system is no duplicate, because duplicates are counted
    // per system.
    void snapshotRows() {
        const QList<ExportLockSnapshot> fleet{
            system("tresor.example", 443,
                   {member(20, 5, "Zweite", {QList<int>{2}, {}, {}}),
                    member(10, 2, "Erste", {QList<int>{1}, {}, QList<int>{10}}),
                    member(30, 6, "Inaktiv", {}, 0), member(0, 7, "Ohne Nummer"),
                    member(10, 9, "Doppelt")}),
            system("10.0.0.2", 8443, {member(10, 1, "Erste")}),
            // Never read: nothing to write, and no error.
            ExportLockSnapshot{}};
        const DesiredStateFile::Snapshot snap = DesiredStateFile::snapshot(fleet);
        // Lines end in CRLF, so splitting leaves an empty last entry after the final line break.
        const QStringList lines = QString::fromUtf8(snap.bytes).split(QStringLiteral("\r\n"));
        // Within a system, rows are in personnel number order (10 before 20), whatever the order
        // on the box.
        QCOMPARE(
            lines,
            (QStringList{
                "Personalnummer;Nachname;Vorname;Titel;Schlösser;Rechte;Gültig ab;Gültig bis",
                "10;Erste;Anna;;tresor.example;1:1 3:10;;", "20;Zweite;Anna;;tresor.example;1:2;;",
                "10;Erste;Anna;;10.0.0.2:8443;;;", ""}));
        // Three rows: two from the first system and one from the second.
        QCOMPARE(snap.rows, 3);
        QCOMPARE(snap.withoutPersNumber, 1);
        QCOMPARE(snap.duplicates, 1);
    }
};

QTEST_GUILESS_MAIN(TestDesiredStateFile)
#include "tst_desiredstatefile.moc"
