/*
 * Checks the connection class against a simulated staff directory that answers SQL page requests
 * from its own database file. The loads tests compare loadRoles, loadMembers and loadMemberRights
 * with rows read straight from that file through DirectoryFile, and requestItems reads the
 * simulator's request log to see the exact URLs sent. The failures and silent-server tests check
 * that every load returns an empty container and what pendingQueryKind reports afterwards.
 * treeFromDirectory passes the three loads to StaffTreeModel::build and flattens the resulting
 * node list with paths(). Protocol time limits are scaled down once in initTestCase and further,
 * for a moment, in silentServerTimesOut.
 */
#include "StaffdirSim.h"
#include "TestSupport.h"

#include "settings/Configurations.h"
#include "staff/OrvalisConnection.h"
#include "staff/StaffTreeModel.h"
#include "util/Utils.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Restored before every test by init(). A simulator started without --auth accepts it, which loads
// and treeFromDirectory rely on.
const QString defaultAuth = QStringLiteral("tqwzrkmJdLoX");

// Reads the stand-in's database file directly, for what the client should have received.
class DirectoryFile {
public:
    // The connection name is fixed, so only one DirectoryFile may exist at a time. The file is
    // opened read-only, and the result of open() is not checked, so a missing file only shows up
    // as empty results from rows().
    explicit DirectoryFile(const QString &path) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        m_db.setDatabaseName(path);
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_db.open();
    }
    // The member is reset to an empty QSqlDatabase before removeDatabase, because Qt warns about
    // removing a connection that is still referenced.
    ~DirectoryFile() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
    }
    // Returns every result row as a list of column values in SELECT order, or an empty list if the
    // statement fails.
    QList<QVariantList> rows(const QString &statement) {
        QList<QVariantList> out;
        QSqlQuery q(m_db);
        if (!q.exec(statement)) {
            return out;
        }
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i) {
                row.append(q.value(i));
            }
            out.append(row);
        }
        return out;
    }

private:
    QSqlDatabase m_db;
};

// The tree as paths, children in their sorted order.
QStringList paths(const QList<StaffTreeNode> &nodes, int index = 0, const QString &prefix = {}) {
    // Node 0 is taken as the root and adds no text of its own. Example: root → "A" → "B" yields
    // "A" then "A/B", so a node is always listed before its children. The recursion is as deep as
    // the tree.
    QStringList out;
    for (const int child : nodes.at(index).children) {
        const QString path = prefix + nodes.at(child).text;
        out.append(path);
        out += paths(nodes, child, path + '/');
    }
    return out;
}

// A port on which nothing listens.
quint16 closedPort() {
    // Binding port 0 makes the system pick a free port; closing the server right after leaves that
    // port with nothing listening.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class TestOrvalisConnection : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void loads_data();
    void loads();
    void requestItems_data();
    void requestItems();
    void failures_data();
    void failures();
    void silentServerTimesOut();
    void treeFromDirectory();

private:
    // Holds the per-row database files and the request log for the whole run.
    QTemporaryDir m_dir;
};

void TestOrvalisConnection::initTestCase() {
    LwTest::isolateSettings();
    QVERIFY(m_dir.isValid());
    // Protocol limits of 60 s become 15 s; answered queries never wait for them.
    Utils::setTimeScale(0.25);
}

// requestItems and failures change the access value, so each test starts again from the default.
void TestOrvalisConnection::init() {
    Configurations::instance().setOrvalisAuth(defaultAuth);
}

// The three loads return exactly what the directory's database holds.
void TestOrvalisConnection::loads_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("sample directory") << QStringList{};
    // A bigger generated directory, with a fixed seed so that every run gets the same data.
    QTest::newRow("large directory")
        << QStringList{"--staff", "6000", "--roles", "400", "--seed", "7"};
}

void TestOrvalisConnection::loads() {
    QFETCH(QStringList, arguments);
    // The file is named after the data tag, so each row gets its own database file.
    const QString dbPath = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".db");
    LwTest::StaffdirSim sim;
    // --db makes the simulator serve this file, which DirectoryFile then reads for comparison.
    QVERIFY2(sim.start(arguments + QStringList{"--db", dbPath}), qPrintable(sim.errorString()));
    DirectoryFile file(dbPath);

    OrvalisConnection connection(sim.host());
    // The loads run one after another. After each one pendingQueryKind must be 0, meaning the
    // answer ended the wait and no query was left pending.
    const QList<OrvalisRole> roles = *connection.loadRoles();
    QCOMPARE(connection.pendingQueryKind(), 0);
    const QHash<int, OrvalisMember> members = *connection.loadMembers();
    QCOMPARE(connection.pendingQueryKind(), 0);
    const QHash<int, QList<int>> rights = *connection.loadMemberRights();
    QCOMPARE(connection.pendingQueryKind(), 0);

    const auto expectedRoles =
        file.rows("SELECT ID, NAME, PARENT FROM ROLES WHERE ACTIVE = 1 ORDER BY PARENT");
    QVERIFY(!expectedRoles.isEmpty());
    QCOMPARE(roles.size(), expectedRoles.size());
    for (qsizetype i = 0; i < roles.size(); ++i) {
        QCOMPARE(roles.at(i).id, expectedRoles.at(i).at(0).toInt());
        QCOMPARE(roles.at(i).name, expectedRoles.at(i).at(1).toString());
        QCOMPARE(roles.at(i).parent, expectedRoles.at(i).at(2).toInt());
    }

    const auto expectedMembers = file.rows("SELECT ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, "
                                           "PERSNUMBER FROM MEMBERS WHERE ACTIVE = 1");
    QCOMPARE(members.size(), expectedMembers.size());
    for (const QVariantList &row : expectedMembers) {
        // value() yields a default member when an id is missing, so a member the client lacks
        // fails on the id comparison.
        const OrvalisMember m = members.value(row.at(0).toInt());
        QCOMPARE(m.id, row.at(0).toInt());
        QCOMPARE(m.lastName, row.at(1).toString());
        QCOMPARE(m.firstName, row.at(2).toString());
        QCOMPARE(m.title, row.at(3).toString());
        QCOMPARE(m.oneOpen, row.at(4).toInt());
        QCOMPARE(m.persNumber, row.at(5).toLongLong());
        // lockUser is not among the queried columns and must come out as -1; active must be 1
        // because only active members are selected.
        QCOMPARE(m.lockUser, -1);
        QCOMPARE(m.active, 1);
    }

    QHash<int, QList<int>> expectedRights;
    for (const QVariantList &row : file.rows("SELECT MEMBERS_ID, ROLES_ID FROM MEMBERRIGHTS")) {
        // Rights are keyed by role id, with member ids in the order the rows come back, which is
        // the form loadMemberRights must return.
        expectedRights[row.at(1).toInt()].append(row.at(0).toInt());
    }
    QCOMPARE(rights, expectedRights);
}

// The request carries limit, auth and the statement in this order, every value fully
// percent-encoded, so an access value with URL delimiters still reaches the page unchanged.
void TestOrvalisConnection::requestItems_data() {
    QTest::addColumn<QString>("auth");
    QTest::addColumn<QByteArray>("encodedAuth");
    QTest::newRow("default access value") << defaultAuth << defaultAuth.toLatin1();
    QTest::newRow("delimiters and umlauts")
        << QStringLiteral("a+b&c=d #%;'ü") << QByteArray("a%2Bb%26c%3Dd%20%23%25%3B%27%C3%BC");
}

void TestOrvalisConnection::requestItems() {
    QFETCH(QString, auth);
    QFETCH(QByteArray, encodedAuth);
    const QString logPath = m_dir.filePath(QStringLiteral("requests.log"));
    // The old log is removed so that only this row's three requests are in it.
    QFile::remove(logPath);
    LwTest::StaffdirSim sim;
    QVERIFY2(sim.start({"--auth", auth, "--log", logPath}), qPrintable(sim.errorString()));
    // The connection reads the access value from the shared configuration, so it must match the
    // --auth given to the simulator.
    Configurations::instance().setOrvalisAuth(auth);

    OrvalisConnection connection(sim.host());
    QVERIFY(!connection.loadRoles()->isEmpty());
    QVERIFY(!connection.loadMembers()->isEmpty());
    QVERIFY(!connection.loadMemberRights()->isEmpty());

    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The simulator logs one request per line, and the three loads must appear in the order they
    // were called.
    const QList<QByteArray> requests = log.readAll().trimmed().split('\n');
    // Example from the second row: '+' becomes %2B, '&' %26, the blank %20, and 'ü' its two UTF-8
    // bytes %C3%BC.
    const QByteArray prefix = "/system/sql.jsp?limit=0&auth=" + encodedAuth + "&sqlTxt=";
    QCOMPARE(requests,
             (QList<QByteArray>{
                 prefix + "SELECT%20ID%2C%20NAME%2C%20PARENT%20FROM%20ROLES%20WHERE%20ACTIVE%20%3D%"
                          "201%20ORDER%20BY%20PARENT",
                 prefix + "SELECT%20LASTNAME%2C%20FIRSTNAME%2C%20TITLE%2C%20ID%2C%20ONEOPEN%2C%"
                          "20ACTIVE%2C%20PERSNUMBER%20FROM%20MEMBERS%20WHERE%20ACTIVE%20%3D%201",
                 prefix + "SELECT%20MEMBERS_ID%2C%20ROLES_ID%20FROM%20MEMBERRIGHTS"}));
}

// A refused or failed request ends the wait with its answer (no query left pending, so the
// time limit was not what ended it) and leaves the containers empty.
void TestOrvalisConnection::failures_data() {
    QTest::addColumn<QString>("host"); // "SIM" is replaced by the running stand-in
    QTest::addColumn<QString>("auth");
    QTest::newRow("wrong access value") << "SIM"
                                        << "falsch";
    // closedPort() runs when the data rows are built, so the port is free at that moment.
    QTest::newRow("closed port") << QStringLiteral("127.0.0.1:%1").arg(closedPort()) << defaultAuth;
    // 99999 is beyond the 16-bit port range, so the host string cannot name a valid address.
    QTest::newRow("not a host name") << "127.0.0.1:99999" << defaultAuth;
    QTest::newRow("empty host") << "" << defaultAuth;
}

void TestOrvalisConnection::failures() {
    QFETCH(QString, host);
    QFETCH(QString, auth);
    LwTest::StaffdirSim sim;
    // The simulator runs in every row, but only the "SIM" row connects to it with a wrong access
    // value.
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    Configurations::instance().setOrvalisAuth(auth);

    OrvalisConnection connection(host == "SIM" ? sim.host() : host);
    QVERIFY(connection.loadRoles()->isEmpty());
    QCOMPARE(connection.pendingQueryKind(), 0);
    QVERIFY(connection.loadMembers()->isEmpty());
    QCOMPARE(connection.pendingQueryKind(), 0);
    QVERIFY(connection.loadMemberRights()->isEmpty());
    QCOMPARE(connection.pendingQueryKind(), 0);
}

// A server that accepts the connection and never answers: the load gives up at its (scaled)
// limit with an empty container, the query still marked pending, and the abandoned request
// closed so that no late answer can arrive.
void TestOrvalisConnection::silentServerTimesOut() {
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> held;
    // Accepted sockets are kept and never read or answered, so the connection's request hangs
    // until its own time limit ends it.
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *socket = silent.nextPendingConnection()) {
            held.append(socket);
        }
    });
    // The old scale is restored before any QVERIFY, because a failed check returns at once and
    // would leave the tiny scale in place for the later tests.
    const double scale = Utils::timeScale();
    Utils::setTimeScale(0.005); // 60 s -> 300 ms
    OrvalisConnection connection(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    const bool empty = connection.loadRoles()->isEmpty();
    Utils::setTimeScale(scale);
    QVERIFY(empty);
    // The query stays marked pending, which tells a timeout apart from the refused requests in
    // failures(), where the kind is back to 0.
    QCOMPARE(connection.pendingQueryKind(), int(OrvalisConnection::QueryRoles));
    QCOMPARE(held.size(), qsizetype(1));
    // Once the connection abandons its request, the held server socket must see the disconnect.
    QTRY_COMPARE(held.at(0)->state(), QAbstractSocket::UnconnectedState);
}

// The staff tree built from the sample directory.
void TestOrvalisConnection::treeFromDirectory() {
    LwTest::StaffdirSim sim;
    QVERIFY2(sim.start(), qPrintable(sim.errorString()));
    OrvalisConnection connection(sim.host());
    const QList<OrvalisRole> *roles = connection.loadRoles();
    const QHash<int, OrvalisMember> *members = connection.loadMembers();
    const QHash<int, QList<int>> *rights = connection.loadMemberRights();
    // build returns a flat node list with the root at index 0, which paths() expects.
    const QStringList tree = paths(StaffTreeModel::build(*roles, *members, *rights));

    // A member listed under both a role and its child role must appear at both paths.
    const QStringList present = {
        "Technik",
        "Technik/Service",
        "Technik/Müller, Anna (4711)",
        "Technik/Service/Müller, Anna (4711)",
        "Technik/Service/Nachtschicht/Krüger, Maximilian (9007199254740993)",
        "Tresor/Groß (4716)",
        "Tresor/O'Brien, Seán (4715)",
        "Kasse/Meier, Jr., Hans (4714)",
        "Objektschutz/Sicherheit/Werttransport/Bäcker, Lütfiye (4717)",
        "Projektgruppe Übergabe/Zimmermann, Käthe (4720)",
        "Kassenprüfung/Fuchs, Björn (4721)",
        "Revision & Prüfung/Schmidt, Eva (4722)",
    };
    for (const QString &path : present) {
        QVERIFY2(tree.contains(path), qPrintable(path));
    }
    // Each text is matched as a substring of every path, so it must not appear as a role or a
    // member anywhere in the tree.
    for (const char *text : {"Zentrale", "Extern", "Alt-Archiv", "Köhler", "Hoffmann"}) {
        QVERIFY2(tree.filter(QString::fromUtf8(text)).isEmpty(), text);
    }
}

QTEST_GUILESS_MAIN(TestOrvalisConnection)
#include "tst_orvalisconnection.moc"
