// The lock system's web pages in the browser: the URL each of the five commands hands to the
// desktop (captured with a URL handler), for a box reached over HTTP, one that only accepts SSL
// and one the console never logged in to; the boundary of the session length; and the box's
// login link really logging a browser in and leading it to the page.
#include "AdminTestSupport.h"

#include "TestSupport.h"

#include "ui/BrowserLinks.h"

#include <QDesktopServices>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSslConfiguration>

using namespace AdminTest;
using namespace GuiDriver;

namespace {

// Receives the URLs the console hands to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

struct Page {
    const char *slot;
    const char *path;
    const char *title; // heading of the box's page
};

const Page pages[] = {
    {"contextOpenInBrowser", "/", "Übersicht"},
    {"webConfiguration", "/configuration/locks.html", "Konfiguration"},
    {"webMembers", "/configuration/maindata.html", "Benutzer"},
    {"webCalendar", "/configuration/permission.html", "Wochenprogramme"},
    {"webLog", "/system/logs.html", "Protokoll"},
};

// GET without following redirects; returns the status code, fills the location and body.
int get(QNetworkAccessManager &net, const QUrl &url, QByteArray *location, QByteArray *body) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates({LockboxSim::certificate()});
    request.setSslConfiguration(tls);
    QNetworkReply *reply = net.get(request);
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 30000))
        return -1;
    *location = reply->rawHeader("Location");
    *body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

} // namespace

class TestBrowserLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void sessionLength_data();
    void sessionLength();
    void fiveCommands_data();
    void fiveCommands();
    void nothingWithoutSelection();
    void loginLinkLogsIn_data();
    void loginLinkLogsIn();

private:
    LockboxSim m_boxes; // box 0 plain, box 1 only SSL
    std::unique_ptr<lwStudioMainForm> m_window;
    UrlCatcher m_catcher;
};

void TestBrowserLinks::initTestCase() {
    LwTest::isolateSettings();
    LockboxSim::Options options;
    options.transport = LockboxSim::Both;
    options.boxes = 2;
    options.arguments = {"--server-name", "Tresor"};
    QVERIFY2(m_boxes.start(options), qPrintable(m_boxes.errorString()));
    QVERIFY(m_boxes.configure({{"onlySsl", "1"}}, 1));
    QDesktopServices::setUrlHandler("http", &m_catcher, "open");
    QDesktopServices::setUrlHandler("https", &m_catcher, "open");
    storeHosts({pinnedHost(m_boxes, 0), pinnedHost(m_boxes, 1), deadHost()});
    m_window = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(m_window);
    QVERIFY2(waitSettled(m_window.get(), {true, true, false}),
             qPrintable(describe(m_window.get())));
    QVERIFY(!m_window->connections[0]->connection->status()->onlySsl());
    QVERIFY(m_window->connections[1]->connection->status()->onlySsl());
}

void TestBrowserLinks::init() {
    m_catcher.urls.clear();
}

void TestBrowserLinks::cleanupTestCase() {
    m_window.reset();
    QDesktopServices::unsetUrlHandler("http");
    QDesktopServices::unsetUrlHandler("https");
}

void TestBrowserLinks::sessionLength_data() {
    QTest::addColumn<QString>("session");
    QTest::addColumn<bool>("onlySsl");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    const QString s18 = QStringLiteral("0123456789abcdef01");
    const QString s19 = s18 + "2";
    for (const Page &page : pages) {
        const QString path = QString::fromLatin1(page.path);
        for (bool ssl : {false, true}) {
            const QString tag = QStringLiteral("%1 %2").arg(path, ssl ? "onlySsl" : "plain");
            QTest::newRow(qPrintable(tag + ", 18")) << s18 << ssl << path << "http://lw7.example/";
            QTest::newRow(qPrintable(tag + ", 19"))
                << s19 << ssl << path
                << QStringLiteral("%1://lw7.example/login/apiLgIn.html?session=%2&redirect=%3")
                       .arg(ssl ? "https" : "http", s19, path);
        }
    }
    QTest::newRow("no session") << QString() << true << "/system/logs.html"
                                << "http://lw7.example/";
}

// Only a session longer than 18 characters leads through the login link.
void TestBrowserLinks::sessionLength() {
    QFETCH(QString, session);
    QFETCH(bool, onlySsl);
    QFETCH(QString, path);
    BrowserLinks::openInBrowser("lw7.example", session, path, onlySsl);
    QCOMPARE(m_catcher.urls.size(), 1);
    QTEST(m_catcher.urls[0].toString(QUrl::FullyEncoded), "url");
}

void TestBrowserLinks::fiveCommands_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("system"); // 0 plain, 1 only SSL, 2 never logged in
    for (int p = 0; p < int(std::size(pages)); ++p) {
        for (int system : {0, 1, 2}) {
            const char *what[] = {"plain", "onlySsl", "offline"};
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(pages[p].slot, what[system])))
                << p << system;
        }
    }
}

// Each command opens its page of the selected lock system with that system's session.
void TestBrowserLinks::fiveCommands() {
    QFETCH(int, page);
    QFETCH(int, system);
    theLwConnection *record = m_window->connections[system];
    select(m_window.get(), GuiDriver::rowOf(record));
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), pages[page].slot));
    QCOMPARE(m_catcher.urls.size(), 1);
    const QString session = record->connection->status()->session();
    QString expected = QStringLiteral("http://127.0.0.1/");
    if (system != 2) {
        QCOMPARE(session.size(), 32);
        expected = QStringLiteral("%1://127.0.0.1/login/apiLgIn.html?session=%2&redirect=%3")
                       .arg(system == 1 ? "https" : "http", session,
                            QString::fromLatin1(pages[page].path));
    }
    QCOMPARE(m_catcher.urls[0].toString(QUrl::FullyEncoded), expected);
}

void TestBrowserLinks::nothingWithoutSelection() {
    m_window->findChild<QTreeWidget *>("mainTree")->clearSelection();
    QVERIFY(m_window->selectedConnection == nullptr);
    for (const Page &page : pages)
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), page.slot));
    // The root row is no lock system either.
    select(m_window.get(), m_window->rootItem);
    m_window->contextOpenInBrowser();
    QVERIFY(m_catcher.urls.isEmpty());
}

void TestBrowserLinks::loginLinkLogsIn_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("system");
    for (int p = 0; p < int(std::size(pages)); ++p) {
        for (int system : {0, 1})
            QTest::newRow(qPrintable(
                QStringLiteral("%1 %2").arg(pages[p].path, system == 1 ? "https" : "http")))
                << p << system;
    }
}

// The box's login link sets the session cookie and leads to the page, which then shows the
// page itself rather than the login form. The browser would use the scheme's default port;
// the stand-in listens elsewhere.
void TestBrowserLinks::loginLinkLogsIn() {
    QFETCH(int, page);
    QFETCH(int, system);
    select(m_window.get(), GuiDriver::rowOf(m_window->connections[system]));
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), pages[page].slot));
    QCOMPARE(m_catcher.urls.size(), 1);
    QUrl url = m_catcher.urls[0];
    url.setPort(url.scheme() == "https" ? m_boxes.tlsPort(system) : m_boxes.httpPort(system));

    QNetworkAccessManager net;
    net.setCookieJar(new QNetworkCookieJar(&net));
    QByteArray location, body;
    QCOMPARE(get(net, url, &location, &body), 302);
    QCOMPARE(location, QByteArray(pages[page].path));
    QCOMPARE(get(net, url.resolved(QUrl(QString::fromLatin1(location))), &location, &body), 200);
    const QString html = QString::fromUtf8(body);
    QVERIFY2(html.contains(QStringLiteral("<h1>%1</h1>").arg(QString::fromUtf8(pages[page].title))),
             qPrintable(html.left(400)));
    QVERIFY(!html.contains("<h1>Anmeldung</h1>"));
}

QTEST_MAIN(TestBrowserLinks)
#include "tst_browserlinks.moc"
