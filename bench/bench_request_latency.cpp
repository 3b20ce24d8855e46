// Request latency of one lock system: the connection chain (hardware code, login, hardware
// information, configuration record) followed by the controller list, five requests in all,
// against a stand-in box that answers at once over TLS on loopback. 200 chains by the real
// client, interleaved with 200 chains by two bare references that send the same requests and
// only look for the session in the login reply: a blocking raw-socket client on one kept-alive
// TLS connection, and one QNetworkAccessManager with an event loop per reply (no console code).
// The difference to the second is what the client adds: URL building, reply parsing, the
// request bookkeeping and its waits.

#include "BenchSupport.h"
#include "LockboxSim.h"
#include "TestSupport.h"
#include "api/LwTcpApi.h"
#include "settings/Configurations.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>

#include <memory>

namespace {

constexpr int Runs = 200;

// The five requests of the chain, each sent through `get(query, &body)`.
template <typename Get> bool fiveRequests(Get &&get) {
    QByteArray body;
    if (!get(QByteArray(), &body))
        return false;
    const QByteArray password = QUrl::toPercentEncoding(LockboxSim::adminPassword());
    if (!get("session=&password=" + password +
                 "&identnr=" + QByteArray::number(LockboxSim::AdminId) + "&cmd=11",
             &body))
        return false;
    const qsizetype from = body.indexOf("<session>");
    const qsizetype to = body.indexOf("</session>");
    if (from < 0 || to < from)
        return false;
    const QByteArray session = "session=" + body.mid(from + 9, to - from - 9);
    return get(session + "&cmd=9", &body) && get(session + "&cmd=10", &body) &&
           get(session + "&cmd=14&dvcmd=3", &body);
}

// The same five requests through one network manager, one after the other.
class ManagerClient {
public:
    explicit ManagerClient(quint16 port) : m_port(port) {
        m_config = QSslConfiguration::defaultConfiguration();
        m_config.setCaCertificates({LockboxSim::certificate()});
    }

    bool chain() {
        return fiveRequests([this](const QByteArray &query, QByteArray *body) {
            QByteArray url = "https://127.0.0.1:" + QByteArray::number(m_port) + "/lockwarden2.api";
            if (!query.isEmpty())
                url += '?' + query;
            QNetworkRequest request(QUrl::fromEncoded(url, QUrl::StrictMode));
            request.setSslConfiguration(m_config);
            std::unique_ptr<QNetworkReply> reply(m_manager.get(request));
            QEventLoop loop;
            QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
            if (!reply->isFinished())
                loop.exec();
            *body = reply->readAll();
            return reply->error() == QNetworkReply::NoError;
        });
    }

private:
    QNetworkAccessManager m_manager;
    QSslConfiguration m_config;
    quint16 m_port;
};

// The same five requests over one blocking TLS socket.
class RawClient {
public:
    bool open(quint16 port) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setCaCertificates({LockboxSim::certificate()});
        m_socket.setSslConfiguration(config);
        m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        return m_socket.waitForEncrypted(5000);
    }

    // One chain; false when a reply did not come or the login gave no session.
    bool chain() {
        return fiveRequests(
            [this](const QByteArray &query, QByteArray *body) { return get(query, body); });
    }

private:
    bool get(const QByteArray &query, QByteArray *body) {
        QByteArray request = "GET /lockwarden2.api";
        if (!query.isEmpty()) {
            request += '?' + query;
        }
        request += " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n";
        m_socket.write(request);
        qsizetype headerEnd = -1;
        qsizetype length = -1;
        for (;;) {
            if (headerEnd < 0) {
                headerEnd = m_buffer.indexOf("\r\n\r\n");
                if (headerEnd >= 0) {
                    const QByteArray head = m_buffer.left(headerEnd).toLower();
                    const qsizetype at = head.indexOf("content-length:");
                    if (at < 0) {
                        return false;
                    }
                    length =
                        head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
                    headerEnd += 4;
                }
            }
            if (headerEnd >= 0 && m_buffer.size() >= headerEnd + length) {
                *body = m_buffer.mid(headerEnd, length);
                m_buffer.remove(0, headerEnd + length);
                return true;
            }
            if (!m_socket.waitForReadyRead(5000)) {
                return false;
            }
            m_buffer += m_socket.readAll();
        }
    }

    QSslSocket m_socket;
    QByteArray m_buffer;
};

} // namespace

int main(int argc, char *argv[]) {
    LwTest::isolateSettings();
    QCoreApplication app(argc, argv);

    LockboxSim sim;
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    if (!sim.start(options)) {
        std::fprintf(stderr, "lockbox-sim: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    Configurations::instance().setTrustedCertificate(QStringLiteral("127.0.0.1"), sim.tlsPort(),
                                                     LockboxSim::certificateSha256().toHex());

    LwLoginData login;
    login.host = QStringLiteral("127.0.0.1");
    login.port = sim.tlsPort();
    login.userNumber = LockboxSim::AdminId;
    login.password = LockboxSim::adminPassword();

    LwTcpApi api;
    auto clientChain = [&] {
        api.startConnect(login);
        api.waitForReply(20);
        return api.status()->ready() && api.readControllerUserList() == 0;
    };
    RawClient raw;
    if (!raw.open(sim.tlsPort())) {
        std::fprintf(stderr, "raw client: no TLS connection\n");
        return 1;
    }
    ManagerClient manager(sim.tlsPort());
    // The first chain of each pays for the TLS handshake; it is not counted.
    if (!clientChain() || !raw.chain() || !manager.chain()) {
        std::fprintf(stderr, "warm-up chain failed (state %d)\n", api.status()->state());
        return 1;
    }

    std::vector<double> client;
    std::vector<double> reference;
    std::vector<double> managed;
    int failures = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        failures += clientChain() ? 0 : 1;
        client.push_back(Bench::msSince(timer));
        timer.start();
        failures += raw.chain() ? 0 : 1;
        reference.push_back(Bench::msSince(timer));
        timer.start();
        failures += manager.chain() ? 0 : 1;
        managed.push_back(Bench::msSince(timer));
    }
    if (failures > 0) {
        std::fprintf(stderr, "%d chains failed\n", failures);
    }

    const double median = Bench::quantile(client, 0.5);
    const double p95 = Bench::quantile(client, 0.95);
    const double refMedian = Bench::quantile(reference, 0.5);
    const double refP95 = Bench::quantile(reference, 0.95);
    const double managerMedian = Bench::quantile(managed, 0.5);
    // Against a raw socket the chain pays for Qt's network stack, which the console does not
    // choose: these rows say how much, the goal is the ratio to a bare network manager.
    Bench::row(QStringLiteral("5 · request chain (5 requests, TLS), median of %1").arg(Runs),
               Bench::ms(median), Bench::ms(refMedian) + " raw socket",
               Bench::ratio(median / refMedian), QStringLiteral("informative"), failures == 0);
    Bench::row(
        QStringLiteral("5 · request chain against a bare network manager, median of %1").arg(Runs),
        Bench::ms(median), Bench::ms(managerMedian) + " one QNetworkAccessManager",
        Bench::ratio(median / managerMedian), QStringLiteral("≤ 1.3 ×"),
        median / managerMedian <= 1.3 && failures == 0);
    Bench::row(QStringLiteral("5 · request chain, 95th percentile"), Bench::ms(p95),
               Bench::ms(refP95) + " raw socket", Bench::ratio(p95 / refP95),
               QStringLiteral("informative"), failures == 0);
    // One client, one network manager: how many threads the process runs with it.
    const qint64 threads = Bench::processStatus("Threads");
    Bench::row(QStringLiteral("5 · threads of the process with one client"),
               QString::number(threads), QString(), QString(), QStringLiteral("informative"), true);
    return 0;
}
