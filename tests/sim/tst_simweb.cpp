// The stand-in box's web pages (login link with session and cookie, the four page paths with
// content from its database), several boxes in one process, and restarts on the same ports
// with the same or another certificate.
#include "LockboxSim.h"
#include "SimTestClient.h"
#include "TestSupport.h"

#include <QNetworkCookieJar>
#include <QTcpSocket>
#include <QtTest>

// Every slot except multipleBoxes and restart uses the one simulated box in sim_, started once in
// initTestCase; those two start their own LockboxSim, so their extra boxes and restarts never
// touch the shared box or its ports.
class TestSimWeb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void loginLink_data();
    void loginLink();
    void pages_data();
    void pages();
    void loginForm();
    void malformedRequests_data();
    void malformedRequests();
    void multipleBoxes();
    void restart_data();
    void restart();

private:
    LockboxSim sim_;
};

void TestSimWeb::initTestCase() {
    LwTest::isolateSettings();
    QVERIFY2(sim_.start(), qPrintable(sim_.errorString()));
    // Something for the pages to show: a member whose name needs escaping, a change, a release.
    QVERIFY(sim_.exec(0, "UPDATE MEMBERS SET LASTNAME = '<b>Groß & O''Neill</b>' WHERE ID = 3"));
    // The title change goes through a logged-in client rather than exec, and the "log" row of
    // pages_data expects this exact statement text on /system/logs.html.
    SimTestClient c(false, sim_.httpPort());
    // A result code of 0 is what these tests treat as success for both login and change.
    QCOMPARE(c.login(LockboxSim::AdminId, LockboxSim::adminPassword()), 0);
    QCOMPARE(c.change("UPDATE MEMBERS SET TITLE = 'Dr.' WHERE ID = 4"), 0);
}

void TestSimWeb::loginLink_data() {
    // validSession picks the client's real session or an invented one; location is the Location
    // header the box must send back for that redirect.
    QTest::addColumn<bool>("validSession");
    QTest::addColumn<QString>("redirect");
    QTest::addColumn<QByteArray>("location");
    QTest::newRow("valid session")
        << true << "/system/logs.html" << QByteArray("/system/logs.html");
    QTest::newRow("valid session, start page") << true << "/" << QByteArray("/");
    // A redirect starting with two slashes names another host, so the box must drop it and send
    // the browser to its start page instead.
    QTest::newRow("other host refused") << true << "//example.org/x" << QByteArray("/");
    QTest::newRow("absolute URL refused") << true << "http://example.org/" << QByteArray("/");
    // location stays empty because loginLink returns before comparing it when the session is bad.
    QTest::newRow("bad session") << false << "/system/logs.html" << QByteArray();
}

void TestSimWeb::loginLink() {
    QFETCH(bool, validSession);
    QFETCH(QString, redirect);
    QFETCH(QByteArray, location);
    SimTestClient c(false, sim_.httpPort());
    QCOMPARE(c.login(LockboxSim::AdminId, LockboxSim::adminPassword()), 0);
    // The invented value is a session the box never handed out, so the link must not log anyone
    // in.
    const QString session = validSession ? c.session : QStringLiteral("deadbeef");
    // The redirect travels as one query value; passing it through SimTestClient::encode keeps
    // delimiters such as ':' and '/' inside it from splitting the query.
    const SimAnswer a = c.get("/login/apiLgIn.html?session=" + session.toLatin1() +
                              "&redirect=" + SimTestClient::encode(redirect));
    // A bad session is answered with the login page and status 200 rather than an error status,
    // and it must set no cookie.
    if (!validSession) {
        QCOMPARE(a.status, 200);
        QVERIFY(a.body.contains("Anmeldung"));
        QVERIFY(a.header("Set-Cookie").isEmpty());
        return;
    }
    QCOMPARE(a.status, 302);
    QCOMPARE(a.header("Location"), location);
    // The cookie carries exactly the API session followed by ';', so the web pages accept the same
    // session as the API.
    QVERIFY(a.header("Set-Cookie").startsWith("LWSESSION=" + session.toLatin1() + ";"));

    // A browser following the link lands on the page, logged in by the cookie.
    SimTestClient browser(false, sim_.httpPort());
    // This client never logged in, and the third argument to get asks it to follow the 302. A 200
    // with the members heading can therefore only come from the cookie set on the redirect being
    // sent back.
    const SimAnswer page = browser.get("/login/apiLgIn.html?session=" + session.toLatin1() +
                                           "&redirect=/configuration/maindata.html",
                                       true);
    QCOMPARE(page.status, 200);
    QVERIFY(page.body.contains("<h1>Benutzer</h1>"));
}

void TestSimWeb::pages_data() {
    QTest::addColumn<QByteArray>("path");
    // The last text of each row must appear only on the logged-in page, because pages() checks
    // that the anonymous answer lacks it.
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("locks") << QByteArray("/configuration/locks.html")
                           << QStringList{"<h1>Konfiguration</h1>", "TRESORRAUM",
                                          "Öffnungsverzögerung"};
    QTest::newRow("members") << QByteArray("/configuration/maindata.html")
                             << QStringList{"<h1>Benutzer</h1>", "Administrator",
                                            "&lt;b&gt;Groß &amp; O'Neill&lt;/b&gt;",
                                            "Rechte Schloss 3"};
    QTest::newRow("week programs") << QByteArray("/configuration/permission.html")
                                   << QStringList{"<h1>Wochenprogramme</h1>", "18:30", "jährlich"};
    QTest::newRow("log") << QByteArray("/system/logs.html")
                         << QStringList{"<h1>Protokoll</h1>",
                                        "UPDATE MEMBERS SET TITLE = 'Dr.' WHERE ID = 4"};
    QTest::newRow("start page") << QByteArray("/") << QStringList{"Übersicht", "Angemeldet."};
}

void TestSimWeb::pages() {
    QFETCH(QByteArray, path);
    QFETCH(QStringList, expected);
    // This slot runs over the TLS port, while loginLink and loginForm use plain HTTP, so the
    // cookie login is exercised on both listeners.
    SimTestClient c(true, sim_.tlsPort());
    // Without a cookie: the login page, not the content.
    const SimAnswer anonymous = c.get(path);
    QCOMPARE(anonymous.status, 200);
    // Without a cookie, every one of the four paths answers with the login form and status 200,
    // not with a redirect.
    QVERIFY(anonymous.body.contains("name=\"password\""));
    QVERIFY(!QString::fromUtf8(anonymous.body).contains(expected.last()));

    QCOMPARE(c.login(LockboxSim::AdminId, LockboxSim::adminPassword()), 0);
    // path contains only '/', letters and '.', so it goes into the query unencoded.
    const SimAnswer link =
        c.get("/login/apiLgIn.html?session=" + c.session.toLatin1() + "&redirect=" + path);
    // Only the 302 is checked here. The cookie it sets stays with client c and makes the following
    // plain get return the content.
    QCOMPARE(link.status, 302);
    const SimAnswer page = c.get(path);
    QCOMPARE(page.status, 200);
    QVERIFY(page.header("Content-Type").startsWith("text/html"));
    const QString html = QString::fromUtf8(page.body);
    for (const QString &text : expected)
        QVERIFY2(html.contains(text), qPrintable(text));
    // The raw tag must not appear on any of the pages, so escaping is checked everywhere, not only
    // on the members page.
    QVERIFY(!html.contains("<b>Groß"));
}

void TestSimWeb::loginForm() {
    // Form login: a wrong password stays on the page with a message, and a correct one redirects
    // to "/" and sets the session cookie that c then sends on its next get.
    SimTestClient c(false, sim_.httpPort());
    const SimAnswer wrong = c.post("/login/apiLgIn.html", "identnr=4711&password=falsch");
    QCOMPARE(wrong.status, 200);
    QVERIFY(QString::fromUtf8(wrong.body).contains("Passwort falsch"));
    const SimAnswer ok =
        c.post("/login/apiLgIn.html",
               "identnr=4711&password=" + SimTestClient::encode(LockboxSim::adminPassword()));
    QCOMPARE(ok.status, 302);
    QCOMPARE(ok.header("Location"), QByteArray("/"));
    QVERIFY(QString::fromUtf8(c.get("/").body).contains("Angemeldet."));
    // An unknown path gets 404 even with a valid login cookie.
    QCOMPARE(c.get("/nowhere.html").status, 404);
}

void TestSimWeb::malformedRequests_data() {
    QTest::addColumn<QByteArray>("bytes");
    // status holds only the three digits that must follow "HTTP/1.1 " at the start of the answer.
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("no request line") << QByteArray("GARBAGE\r\n\r\n") << QByteArray("400");
    QTest::newRow("not HTTP") << QByteArray("GET / FTP/1.0\r\n\r\n") << QByteArray("400");
    QTest::newRow("header without colon")
        << QByteArray("GET / HTTP/1.1\r\nNoColon\r\n\r\n") << QByteArray("400");
    QTest::newRow("negative length")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: -3\r\n\r\n") << QByteArray("400");
    // The announced length is far beyond any body the box accepts, so it must answer 413 without
    // waiting for body bytes that never come.
    QTest::newRow("huge body announced")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n")
        << QByteArray("413");
    QTest::newRow("chunked body")
        << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
        << QByteArray("400");
    // The header line never ends and the request has no blank line, so the box must answer 431
    // once its header limit is passed instead of waiting.
    QTest::newRow("endless header")
        << QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(70000, 'a') << QByteArray("431");
    // Invalid percent escapes and a raw 0xff byte still reach the API and get a normal 200 answer.
    QTest::newRow("bad escapes and bytes are answered")
        << QByteArray("GET /lockwarden2.api?session=%zz%C3&cmd=\xff HTTP/1.1\r\n\r\n")
        << QByteArray("200");
}

void TestSimWeb::malformedRequests() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, status);
    // A raw socket is used because the test client cannot be made to send these malformed bytes.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), sim_.httpPort());
    QVERIFY(socket.waitForConnected(5000));
    socket.write(bytes);
    QByteArray reply;
    // QTRY_VERIFY re-evaluates the expression, so each retry appends what has arrived until the
    // end of the answer's headers is seen.
    QTRY_VERIFY((reply += socket.readAll()).contains("\r\n\r\n"));
    QVERIFY2(reply.startsWith("HTTP/1.1 " + status), reply.left(40).constData());
    // Every error answer must also close the connection; a 200 answer may leave it open, so it is
    // not checked there.
    if (status != "200")
        QTRY_COMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    // A fresh request afterwards proves the malformed one did not stop the box from serving
    // others.
    SimTestClient c(false, sim_.httpPort());
    QCOMPARE(c.api({}).value("version"), QStringLiteral("2.4"));
}

void TestSimWeb::multipleBoxes() {
    LockboxSim sim;
    // Three boxes each listen on both ports, and the trailing arguments apply to every box: 2
    // locks and 12 members each, as checked below.
    QVERIFY2(sim.start({LockboxSim::Both, 3, QString(), {"--locks", "2", "--members", "12"}}),
             qPrintable(sim.errorString()));
    QCOMPARE(sim.boxes(), 3);
    QSet<quint16> ports;
    for (int i = 0; i < 3; ++i) {
        ports << sim.httpPort(i) << sim.tlsPort(i);
        // Odd boxes are reached over TLS and even boxes over plain HTTP, so both kinds of listener
        // are exercised across the boxes.
        SimTestClient c(i % 2 == 1, i % 2 == 1 ? sim.tlsPort(i) : sim.httpPort(i));
        QCOMPARE(c.login(LockboxSim::AdminId, LockboxSim::adminPassword()), 0);
        const SimAnswer info = c.api({{"cmd", "9"}});
        // Box 0 keeps the plain server name; box i from 1 upward gets "-i" appended, e.g.
        // "Tresorraum-2" for i = 2.
        QCOMPARE(info.value("serverName"),
                 i == 0 ? QStringLiteral("Tresorraum") : QStringLiteral("Tresorraum-%1").arg(i));
        QCOMPARE(info.value("numberOfLocks"), QStringLiteral("2"));
        QCOMPARE(
            c.change(QStringLiteral("UPDATE MEMBERS SET TITLE = 'Box %1' WHERE ID = 1").arg(i)), 0);
    }
    // Three boxes times two listeners give six ports, and all must differ, so no two boxes share a
    // listener.
    QCOMPARE(ports.size(), 6);
    for (int i = 0; i < 3; ++i) {
        // Each box has its own database: the title written through box i's port appears only in
        // box i's MEMBERS table.
        QCOMPARE(sim.value(i, "SELECT TITLE FROM MEMBERS WHERE ID = 1").toString(),
                 QStringLiteral("Box %1").arg(i));
        QCOMPARE(sim.value(i, "SELECT COUNT(*) FROM MEMBERS").toInt(), 12);
        QCOMPARE(sim.value(i, "SELECT COUNT(*) FROM RIGHTS WHERE RIGHTID >= 200").toInt(), 0);
    }
    // Boxes differ in their generated members.
    QVERIFY(sim.query(0, "SELECT LASTNAME FROM MEMBERS") !=
            sim.query(1, "SELECT LASTNAME FROM MEMBERS"));
}

void TestSimWeb::restart_data() {
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("hard");
    QTest::newRow("same certificate, stopped") << QString() << false;
    QTest::newRow("same certificate, killed") << QString() << true;
    QTest::newRow("certificate changed") << QStringLiteral("2") << false;
}

void TestSimWeb::restart() {
    QFETCH(QString, certificate);
    QFETCH(bool, hard);
    LockboxSim sim;
    QVERIFY2(sim.start({LockboxSim::Both, 2, QString(), {}}), qPrintable(sim.errorString()));
    // The two certificates must differ, or the "certificate changed" row could not tell the old
    // certificate from the new one.
    QVERIFY(LockboxSim::certificateSha256() != LockboxSim::certificateSha256("2"));
    // The ports of box 1 are recorded to check that the restart reuses them.
    const quint16 http = sim.httpPort(1), https = sim.tlsPort(1);

    SimTestClient before(true, https);
    QCOMPARE(before.login(LockboxSim::AdminId, LockboxSim::adminPassword()), 0);
    QCOMPARE(before.change("UPDATE MEMBERS SET LASTNAME = 'Überlebt' WHERE ID = 5"), 0);

    // hard chooses killing the box over stopping it, and certificate names the certificate it
    // comes back with; an empty string means the default one.
    QVERIFY2(sim.restart(certificate, hard), qPrintable(sim.errorString()));
    QCOMPARE(sim.httpPort(1), http);
    QCOMPARE(sim.tlsPort(1), https);

    // A client that trusts only the first certificate sees the change of certificate.
    SimTestClient old(true, https);
    const SimAnswer hw = old.api({});
    if (certificate.isEmpty()) {
        QCOMPARE(hw.error, QNetworkReply::NoError);
    } else {
        QCOMPARE(hw.error, QNetworkReply::SslHandshakeFailedError);
    }
    // fresh trusts whichever certificate the box now uses, so from here on the checks are the same
    // for all three rows.
    SimTestClient fresh(true, https, certificate);
    QCOMPARE(fresh.api({}).value("version"), QStringLiteral("2.4"));

    // Sessions are gone, the database stayed.
    fresh.session = before.session;
    // The session from before the restart is refused, shown by rc "1", so fresh must log in again
    // before it can select.
    QCOMPARE(fresh.api({{"cmd", "12"}}).value("rc"), QStringLiteral("1"));
    QCOMPARE(fresh.login(LockboxSim::AdminId, LockboxSim::adminPassword()), 0);
    QList<QStringList> rows;
    QVERIFY(fresh.select("SELECT LASTNAME FROM MEMBERS WHERE ID = 5", &rows));
    QCOMPARE(rows, (QList<QStringList>{{QStringLiteral("Überlebt")}}));
    // CHANGES holds exactly the one update made before the restart; the restart neither lost it
    // nor added another.
    QCOMPARE(sim.value(1, "SELECT COUNT(*) FROM CHANGES").toInt(), 1);
    // The plain HTTP listener also came back on its old port.
    SimTestClient plain(false, http);
    QCOMPARE(plain.api({}).value("version"), QStringLiteral("2.4"));
}

QTEST_GUILESS_MAIN(TestSimWeb)
#include "tst_simweb.moc"
