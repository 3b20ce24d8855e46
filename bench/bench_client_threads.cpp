// Threads and memory of a fleet: 300 API clients on the GUI thread, each bringing its own lock
// system online over pinned TLS against one stand-in process hosting 300 boxes. The reference,
// measured in a child process of this program in the same run, is the same fleet with one
// network manager per client (each manager runs its HTTP on a thread of its own), sending the
// chain's first request per box.
//
//     bench_client_threads [boxes]            the table rows
//     bench_client_threads --per-client N P…  (internal) the reference; prints "threads peak-kB"

#include "BenchSupport.h"
#include "LockboxSim.h"
#include "TestSupport.h"
#include "api/LwTcpApi.h"
#include "settings/Configurations.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslError>

#include <memory>
#include <vector>

namespace {

constexpr int DefaultBoxes = 300;

// One manager per client, one request per manager; the certificate is accepted by its digest as
// the client's pin check does.
int perClientManagers(const QStringList &ports) {
    const QByteArray pin = LockboxSim::certificateSha256();
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    int open = 0;
    for (const QString &port : ports) {
        managers.push_back(std::make_unique<QNetworkAccessManager>());
        QNetworkReply *reply = managers.back()->get(
            QNetworkRequest(QUrl("https://127.0.0.1:" + port + "/lockwarden2.api")));
        ++open;
        QObject::connect(
            reply, &QNetworkReply::sslErrors, reply, [reply, pin](const QList<QSslError> &errors) {
                const QSslCertificate peer = reply->sslConfiguration().peerCertificate();
                if (peer.digest(QCryptographicHash::Sha256) == pin) {
                    reply->ignoreSslErrors(errors);
                }
            });
        QObject::connect(reply, &QNetworkReply::finished, reply, [&open] { --open; });
    }
    QElapsedTimer timer;
    timer.start();
    while (open > 0 && timer.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    std::printf("%lld %lld\n", static_cast<long long>(Bench::processStatus("Threads")),
                static_cast<long long>(Bench::processStatus("VmHWM")));
    return open == 0 ? 0 : 1;
}

QString megabytes(qint64 kb) {
    return QString::number(double(kb) / 1024.0, 'f', 1) + " MB";
}

} // namespace

int main(int argc, char *argv[]) {
    LwTest::isolateSettings();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--per-client")) {
        return perClientManagers(args.mid(2));
    }
    const int boxes = args.isEmpty() ? DefaultBoxes : qMax(1, args.value(0).toInt());
    const qint64 threadsAtStart = Bench::processStatus("Threads");

    LockboxSim sim;
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.boxes = boxes;
    options.arguments = {"--members", "2"};
    if (!sim.start(options)) {
        std::fprintf(stderr, "lockbox-sim: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    QStringList ports;
    for (int box = 0; box < boxes; ++box) {
        Configurations::instance().setTrustedCertificate(
            QStringLiteral("127.0.0.1"), sim.tlsPort(box), LockboxSim::certificateSha256().toHex());
        ports << QString::number(sim.tlsPort(box));
    }

    // The fleet with the shared manager, in this process.
    std::vector<std::unique_ptr<LwTcpApi>> clients;
    QElapsedTimer timer;
    timer.start();
    for (int box = 0; box < boxes; ++box) {
        LwLoginData login;
        login.host = QStringLiteral("127.0.0.1");
        login.port = sim.tlsPort(box);
        login.userNumber = LockboxSim::AdminId;
        login.password = LockboxSim::adminPassword();
        clients.push_back(std::make_unique<LwTcpApi>());
        clients.back()->startConnect(login);
    }
    auto online = [&] {
        int n = 0;
        for (const auto &client : clients) {
            n += client->status()->ready() ? 1 : 0;
        }
        return n;
    };
    while (online() < boxes && timer.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    const double fleetMs = Bench::msSince(timer);
    const int ready = online();
    const qint64 threads = Bench::processStatus("Threads");
    const qint64 peakKb = Bench::processStatus("VmHWM");

    // The reference in a child process, so that its threads and memory are its own.
    QProcess reference;
    reference.start(QCoreApplication::applicationFilePath(),
                    QStringList{"--per-client", QString::number(boxes)} + ports);
    const bool refDone = reference.waitForFinished(180000) && reference.exitCode() == 0;
    const QList<QByteArray> refFigures = reference.readAllStandardOutput().trimmed().split(' ');
    const qint64 refThreads = refDone ? refFigures.value(0).toLongLong() : -1;
    const qint64 refPeakKb = refDone ? refFigures.value(1).toLongLong() : -1;
    if (!refDone) {
        std::fprintf(stderr, "reference failed: %s\n", reference.readAllStandardError().data());
    }

    const QString label = QStringLiteral("%1 clients").arg(boxes);
    Bench::row(QStringLiteral("5 · threads of the process, %1 online (%2 at start)")
                   .arg(label)
                   .arg(threadsAtStart),
               QString::number(threads),
               QString::number(refThreads) + " with one manager per client",
               Bench::ratio(double(threads) / double(qMax<qint64>(1, refThreads))),
               QStringLiteral("informative"), ready == boxes);
    Bench::row(QStringLiteral("5 · peak memory of the process, %1").arg(label), megabytes(peakKb),
               megabytes(refPeakKb) + " with one manager per client",
               Bench::ratio(double(peakKb) / double(qMax<qint64>(1, refPeakKb))),
               QStringLiteral("informative"), ready == boxes);
    Bench::row(
        QStringLiteral("5 · %1 online (%2 ready), chains started at once").arg(label).arg(ready),
        Bench::ms(fleetMs), QString(), QString(), QStringLiteral("informative"), ready == boxes);
    return ready == boxes && refDone ? 0 : 1;
}
