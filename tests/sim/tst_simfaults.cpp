// Fault modes of the stand-in box, set through its control endpoint and on its command line,
// observed by a plain client over loopback.
#include "LockboxSim.h"
#include "SimTestClient.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Unsigned byte sum that the fault tests compare with the record's "crc" field, to tell a wrong
// crc from a wrong size or a short record.
quint32 byteSum(const QByteArray &bytes) {
    quint32 sum = 0;
    for (const char c : bytes)
        sum += static_cast<unsigned char>(c);
    return sum;
}

// What a reply under a fault must look like.
enum class Expect {
    NotXml,
    OtherRoot,
    SizeOff,
    CrcOff,
    ShortRecord,
    Rc130,
    Rc4NoSession,
    NoRc,
};

} // namespace

// Makes Expect known to the meta-type system, so it can be a QTest data column and be read with
// QFETCH.
Q_DECLARE_METATYPE(Expect)

class TestSimFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void replyFaults_data();
    void replyFaults();
    void faultLimitedToOneCommand_data();
    void faultLimitedToOneCommand();
    void slowReply();
    void noReply();
    void drop();
    void faultFromCommandLine();
    void controlEndpoint();

private:
    SimAnswer request(SimTestClient &c, int cmd);

    LockboxSim sim_;
};

void TestSimFaults::initTestCase() {
    LwTest::isolateSettings();
    QVERIFY2(sim_.start(), qPrintable(sim_.errorString()));
}

void TestSimFaults::cleanup() {
    // Runs after every test function, and after each data row of the data-driven ones, so no fault
    // carries over into the next test.
    QVERIFY(sim_.clearFault());
}

SimAnswer TestSimFaults::request(SimTestClient &c, int cmd) {
    switch (cmd) {
    case 0:
        return c.api({});
    case 11:
        return c.api({{"password", LockboxSim::adminPassword()},
                      {"identnr", QString::number(LockboxSim::AdminId)},
                      {"cmd", "11"}});
    case 4:
        // Lock release needs a time stamp the box accepts, so the lock time is fetched first with
        // command 2 and passed straight on.
        return c.api(
            {{"cmd", "4"}, {"id", "1"}, {"timestamp", c.api({{"cmd", "2"}}).value("timestamp")}});
    default:
        // All other commands, such as 9, 10 and 12, need only the session and "cmd".
        return c.api({{"cmd", QString::number(cmd)}});
    }
}

void TestSimFaults::replyFaults_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("arg");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<Expect>("expect");
    QTest::newRow("garbage, hardware code") << "garbage"
                                            << "" << 0 << Expect::NotXml;
    QTest::newRow("garbage, record") << "garbage"
                                     << "" << 10 << Expect::NotXml;
    QTest::newRow("wrong root, login") << "wrong-root"
                                       << "" << 11 << Expect::OtherRoot;
    QTest::newRow("wrong root, information") << "wrong-root"
                                             << "" << 9 << Expect::OtherRoot;
    QTest::newRow("wrong size") << "wrong-size"
                                << "" << 10 << Expect::SizeOff;
    QTest::newRow("wrong crc") << "wrong-crc"
                               << "" << 10 << Expect::CrcOff;
    QTest::newRow("short record") << "short-record"
                                  << "" << 10 << Expect::ShortRecord;
    QTest::newRow("lock in use") << "in-use"
                                 << "" << 4 << Expect::Rc130;
    QTest::newRow("login rc 4") << "login-rc"
                                << "4" << 11 << Expect::Rc4NoSession;
    QTest::newRow("login without rc") << "login-rc"
                                      << "none" << 11 << Expect::NoRc;
}

void TestSimFaults::replyFaults() {
    QFETCH(QString, mode);
    QFETCH(QString, arg);
    QFETCH(int, cmd);
    QFETCH(Expect, expect);
    for (const bool tls : {false, true}) {
        SimTestClient c(tls, tls ? sim_.tlsPort() : sim_.httpPort());
        // The login comes before setFault, so the "login-rc" rows distort only the later login in
        // request(), not the session this test needs.
        QCOMPARE(c.login(LockboxSim::AdminId, LockboxSim::adminPassword()), 0);
        QVERIFY(sim_.setFault(mode, arg));
        const SimAnswer a = request(c, cmd);
        // Every reply fault still comes as a complete HTTP reply; only its content is wrong.
        QCOMPARE(a.error, QNetworkReply::NoError);
        const QByteArray record = QByteArray::fromBase64(a.value("struct").toLatin1());
        switch (expect) {
        case Expect::NotXml:
            QVERIFY(!a.wellFormed);
            QVERIFY(!a.body.isEmpty());
            break;
        case Expect::OtherRoot:
            QVERIFY(a.wellFormed);
            QVERIFY(a.root != QLatin1String("apInterface"));
            break;
        case Expect::SizeOff:
            // "wrong-size" leaves the 484 record bytes and their crc intact and reports a size of
            // 483.
            QCOMPARE(a.value("size"), QStringLiteral("483"));
            QCOMPARE(record.size(), 484);
            QCOMPARE(a.value("crc").toUInt(), byteSum(record));
            break;
        case Expect::CrcOff:
            QCOMPARE(a.value("size"), QStringLiteral("484"));
            QCOMPARE(record.size(), 484);
            QVERIFY(a.value("crc").toUInt() != byteSum(record));
            break;
        case Expect::ShortRecord:
            QCOMPARE(a.value("size"), QStringLiteral("484"));
            // "short-record" sends only 400 bytes with a crc that matches them, while the size
            // still claims 484.
            QCOMPARE(record.size(), 400);
            QCOMPARE(a.value("crc").toUInt(), byteSum(record));
            break;
        case Expect::Rc130:
            QCOMPARE(a.value("rc"), QStringLiteral("130"));
            break;
        case Expect::Rc4NoSession:
            QCOMPARE(a.value("rc"), QStringLiteral("4"));
            QVERIFY(!a.has("session"));
            break;
        case Expect::NoRc:
            QVERIFY(a.wellFormed);
            QVERIFY(!a.has("rc"));
            QVERIFY(!a.has("session"));
            break;
        }
        // Cleared, the same request is answered normally again.
        QVERIFY(sim_.clearFault());
        const SimAnswer normal = request(c, cmd);
        QCOMPARE(normal.root, QStringLiteral("apInterface"));
        // The hardware-code request (cmd 0) has no rc, so for it only the root element is checked.
        if (cmd == 10)
            QCOMPARE(QByteArray::fromBase64(normal.value("struct").toLatin1()).size(), 484);
        else if (cmd != 0)
            QCOMPARE(normal.value("rc"), QStringLiteral("0"));
    }
}

void TestSimFaults::faultLimitedToOneCommand_data() {
    QTest::addColumn<int>("faultCmd");
    QTest::newRow("hardware code") << 0;
    QTest::newRow("login") << 11;
    QTest::newRow("information") << 9;
    QTest::newRow("record") << 10;
}

void TestSimFaults::faultLimitedToOneCommand() {
    QFETCH(int, faultCmd);
    SimTestClient c(false, sim_.httpPort());
    QCOMPARE(c.login(LockboxSim::AdminId, LockboxSim::adminPassword()), 0);
    QVERIFY(sim_.setFault("garbage", {}, faultCmd));
    // Command 12 is never a fault target, so its reply must always be well formed; each other
    // command is malformed only when it matches faultCmd.
    for (const int cmd : {0, 11, 9, 10, 12}) {
        const SimAnswer a = request(c, cmd);
        QCOMPARE(a.wellFormed, cmd != faultCmd);
    }
}

void TestSimFaults::slowReply() {
    SimTestClient c(true, sim_.tlsPort());
    QCOMPARE(c.login(LockboxSim::AdminId, LockboxSim::adminPassword()), 0);
    QVERIFY(sim_.setFault("slow", "400", 9));
    // The count before the request lets the check after it show that a slow reply is not counted
    // as unanswered.
    const int unanswered = sim_.unansweredCount();
    QElapsedTimer clock;
    clock.start();
    const SimAnswer slow = c.api({{"cmd", "9"}});
    // The delay is a lower bound: a reply can never come before it.
    QVERIFY(clock.elapsed() >= 400);
    QCOMPARE(slow.value("rc"), QStringLiteral("0"));
    QCOMPARE(slow.value("serverName"), QStringLiteral("Tresorraum"));
    // Answered late, but answered.
    QCOMPARE(sim_.unansweredCount(), unanswered);
}

void TestSimFaults::noReply() {
    QVERIFY(sim_.setFault("no-reply", {}, 9));
    const int served = sim_.requestCount();
    const int unanswered = sim_.unansweredCount();
    QVERIFY(unanswered >= 0);
    QTcpSocket socket;
    // A raw socket is used so that two requests can be pipelined on one connection and the silence
    // can be watched directly.
    socket.connectToHost(QStringLiteral("127.0.0.1"), sim_.httpPort());
    QVERIFY(socket.waitForConnected(5000));
    // A silent request followed by a pipelined one on the same connection: answers go out in
    // order, so neither may arrive.
    socket.write("GET /lockwarden2.api?session=x&cmd=9 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                 "GET /lockwarden2.api HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    // Only one request is counted by now: the first arrived and stays unanswered.
    QTRY_COMPARE(sim_.requestCount(), served + 1);
    // No bytes may arrive within 500 ms, and the connection must stay open: the box holds it
    // rather than closing it.
    QVERIFY(!socket.waitForReadyRead(500));
    QCOMPARE(socket.bytesAvailable(), 0);
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);

    // Other connections are served meanwhile.
    SimTestClient c(false, sim_.httpPort());
    QCOMPARE(c.api({}).value("version"), QStringLiteral("2.4"));
    QCOMPARE(sim_.unansweredCount(), unanswered);

    // The client gives up: the box counts the request it never answered.
    socket.abort();
    // Only the client's abort turns the held request into an unanswered one.
    QTRY_COMPARE(sim_.unansweredCount(), unanswered + 1);
}

void TestSimFaults::drop() {
    SimTestClient c(false, sim_.httpPort());
    QCOMPARE(c.login(LockboxSim::AdminId, LockboxSim::adminPassword()), 0);
    QVERIFY(sim_.setFault("drop", {}, 10));
    const int served = sim_.requestCount();
    const int unanswered = sim_.unansweredCount();
    const SimAnswer dropped = c.api({{"cmd", "10"}});
    // The box closes the connection without any reply, so the client sees a network error and an
    // empty body.
    QVERIFY(dropped.error != QNetworkReply::NoError);
    QVERIFY(dropped.body.isEmpty());
    QVERIFY(sim_.requestCount() > served);
    // The connection was closed, the box is still there.
    QCOMPARE(c.api({{"cmd", "9"}}).value("rc"), QStringLiteral("0"));

    QTcpSocket raw;
    raw.connectToHost(QStringLiteral("127.0.0.1"), sim_.httpPort());
    QVERIFY(raw.waitForConnected(5000));
    // The drop applies even with the session "x", so on a raw socket the connection is closed
    // before any bytes are sent.
    raw.write("GET /lockwarden2.api?session=x&cmd=10 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QTRY_COMPARE(raw.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(raw.readAll(), QByteArray());
    // The box closed the connection itself: nothing the client gave up.
    QCOMPARE(sim_.unansweredCount(), unanswered);
}

void TestSimFaults::faultFromCommandLine() {
    LockboxSim sim;
    QVERIFY2(sim.start({LockboxSim::Https,
                        1,
                        QString(),
                        {"--fault", "wrong-crc", "--fault-cmd", "10", "--api-version", "2.1",
                         "--dual-control", "--only-ssl", "--server-name", "Filiale Süd"}}),
             qPrintable(sim.errorString()));
    // A box started for HTTPS only opens no HTTP port, and reports port 0.
    QCOMPARE(sim.httpPort(), quint16(0));
    SimTestClient c(true, sim.tlsPort());
    QCOMPARE(c.api({}).value("version"), QStringLiteral("2.1"));
    QCOMPARE(c.login(LockboxSim::AdminId, LockboxSim::adminPassword()), 0);
    const SimAnswer info = c.api({{"cmd", "9"}});
    QCOMPARE(info.value("dualConfActive"), QStringLiteral("1"));
    QCOMPARE(info.value("onlySSL"), QStringLiteral("1"));
    QCOMPARE(info.value("serverName"), QStringLiteral("Filiale Süd"));
    const SimAnswer rec = c.api({{"cmd", "10"}});
    const QByteArray record = QByteArray::fromBase64(rec.value("struct").toLatin1());
    QVERIFY(rec.value("crc").toUInt() != byteSum(record));
    // Byte 2 of the record follows "--dual-control"; connectionChain expects 0 there without it.
    QCOMPARE(record.at(2), char(1)); // dual-control flag in the record

    // What a running box reports can be changed without a restart.
    QVERIFY(sim.configure({{"apiVersion", "10"}, {"dualControl", "0"}}));
    QCOMPARE(c.api({}).value("version"), QStringLiteral("10"));
    QCOMPARE(c.api({{"cmd", "9"}}).value("dualConfActive"), QStringLiteral("0"));
}

void TestSimFaults::controlEndpoint() {
    // setFault is refused for an unknown mode, and for a bad argument to a known mode such as
    // "slow" or "login-rc".
    QVERIFY(!sim_.setFault("no-such-fault"));
    QVERIFY(!sim_.setFault("slow", "soon"));
    QVERIFY(!sim_.setFault("login-rc", "x"));
    const int before = sim_.requestCount();
    SimTestClient c(false, sim_.httpPort());
    c.api({});
    c.api({{"cmd", "12"}});
    c.get("/configuration/locks.html"); // web pages are not API requests
    // Only the two API requests are counted; the web page GET leaves requestCount unchanged.
    QCOMPARE(sim_.requestCount(), before + 2);
    QVERIFY(sim_.exec(0, "UPDATE MEMBERS SET TITLE = 'Mag.' WHERE ID = 1"));
    // exec reports failure as false for a statement the database rejects, such as one on an
    // unknown table.
    QVERIFY(!sim_.exec(0, "UPDATE NOWHERE SET X = 1"));
    QCOMPARE(sim_.value(0, "SELECT TITLE FROM MEMBERS WHERE ID = 1").toString(),
             QStringLiteral("Mag."));
}

QTEST_GUILESS_MAIN(TestSimFaults)
#include "tst_simfaults.moc"
