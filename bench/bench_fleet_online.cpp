// Fleet start-up: 300 and then 2,000 lock systems on one stand-in process each (HTTPS,
// consecutive ports, 200 members each). The figure is the time from the real main window's start
// (offscreen, the fleet as its stored lock list, the start-up login answered at once) until every
// system's row shows "Online" and its "Benutzer" group holds all of the box's active members.
// Meanwhile a 10 ms heartbeat on the GUI thread records how late the event loop ever was, another
// thread samples the process's thread count, and the pool workers report how long they waited for a
// pool thread, how long they ran and how much of that was CPU time.
//
// References in the same run, both issuing exactly the requests the console sends per system
// (FleetRequestChain) for all systems at once (the raw sockets only for the smaller fleet):
//   (a) one QNetworkAccessManager, replies read with QXmlStreamReader;
//   (b) one non-blocking, kept-alive TLS socket per system, event-driven on one thread.
// The stand-in's request counters prove that the three sent the same number of requests. The
// smaller fleet is measured in three pairs of runs, console and reference alternately, and the
// median ratio is given with its spread.

#include "BenchSupport.h"
#include "FleetRequestChain.h"
#include "GuiDriver.h"
#include "LockboxSim.h"
#include "TestSupport.h"
#include "api/LwLockStatus.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "settings/Configurations.h"
#include "ui/lwStudioMainForm.h"
#include "ui/lwTreeWidgetItem.h"
#include "util/HeapPolicy.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThreadPool>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// The fleet sizes measured; LW_BENCH_FLEET_SYSTEMS chooses one size for profiling runs.
constexpr int SmallFleet = 300;
constexpr int LargeFleet = 2000;
// The small fleet's ratio is the median of this many pairs of runs, console then reference.
constexpr int ratioPairs = 3;
int Systems = SmallFleet;
constexpr int Members = 200;
// Nothing here should take long; a run that does is reported as failed, not waited out.
constexpr int LimitMs = 300000;

QSslConfiguration trustingSim() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates({LockboxSim::certificate()});
    return config;
}

// Resident memory and heap in use at a point of the run, on stderr (the log of bench/run).
// Counting the heap walks all of it (tens of milliseconds for hundreds of megabytes, the GUI
// thread's allocations waiting meanwhile): the time it took is printed as well.
void noteMemory(const char *when) {
    QElapsedTimer counting;
    counting.start();
    const struct mallinfo2 heap = mallinfo2();
    std::fprintf(stderr,
                 "memory %s: VmRSS %lld kB, heap in use %zu kB, mapped %zu kB (counted in %.1f "
                 "ms)\n",
                 when, static_cast<long long>(Bench::processStatus("VmRSS")), heap.uordblks / 1024,
                 heap.hblkhd / 1024, Bench::msSince(counting));
}

// CPU time (user + system) used so far by this process and by its child processes that still
// run (the stand-in), in milliseconds: which side of the loopback a phase kept busy.
struct CpuTimes {
    double self = 0;
    double children = 0;
};

CpuTimes cpuTimes() {
    CpuTimes t;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    t.self = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
             double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs);
    for (const QString &task : tasks) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : children.readAll().split(' ')) {
            if (pid.trimmed().isEmpty())
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid.trimmed())));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            // Fields after the command name: state is field 3, utime 14, stime 15.
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 12)
                t.children += double(fields[11].toLongLong() + fields[12].toLongLong()) * tick;
        }
    }
    return t;
}

CpuTimes operator-(const CpuTimes &a, const CpuTimes &b) {
    return {a.self - b.self, a.children - b.children};
}

QString cpuText(const CpuTimes &t) {
    return QString::number(t.self / 1000, 'f', 1) + " s / " +
           QString::number(t.children / 1000, 'f', 1) + " s";
}

// Runs the event loop until `done()` or the limit; false on the limit.
template <typename F> bool spinUntil(F &&done, int limitMs = LimitMs) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > limitMs)
            loop.quit();
    });
    check.start(1);
    if (!done())
        loop.exec();
    return done();
}

// Samples the process's thread count every 2 ms on its own thread (not counted).
class ThreadSampler {
public:
    ThreadSampler()
        : m_thread([this] {
              while (!m_stop.load()) {
                  const qint64 n = Bench::threadCount() - 1;
                  if (n > m_peak.load())
                      m_peak.store(n);
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          }) {}
    ~ThreadSampler() { stop(); }
    qint64 stop() {
        m_stop.store(true);
        if (m_thread.joinable())
            m_thread.join();
        return m_peak.load();
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_peak{0};
    std::thread m_thread;
};

struct FleetResult {
    double ms = 0;
    int failed = 0;
    int requests = 0;
};

// Reference (a): one network manager, every system's chain in flight at once.
FleetResult runManagerReference(const LockboxSim &sim) {
    QNetworkAccessManager manager;
    const QSslConfiguration config = trustingSim();
    std::vector<FleetRequestChain> chains(
        Systems, FleetRequestChain(LockboxSim::AdminId, LockboxSim::adminPassword()));
    int open = Systems;
    FleetResult result;
    std::function<void(int)> send = [&](int i) {
        QByteArray url =
            "https://127.0.0.1:" + QByteArray::number(sim.tlsPort(i)) + "/lockwarden2.api";
        const QByteArray query = chains[size_t(i)].query();
        if (!query.isEmpty())
            url += '?' + query;
        QNetworkRequest request(QUrl::fromEncoded(url, QUrl::StrictMode));
        request.setSslConfiguration(config);
        QNetworkReply *reply = manager.get(request);
        QObject::connect(reply, &QNetworkReply::finished, &manager, [&, i, reply] {
            reply->deleteLater();
            FleetRequestChain &chain = chains[size_t(i)];
            if (reply->error() != QNetworkReply::NoError)
                chain.handle(QByteArray()); // ends the chain as failed
            else
                chain.handle(reply->readAll());
            if (!chain.finished()) {
                send(i);
                return;
            }
            --open;
        });
    };
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Systems; ++i)
        send(i);
    spinUntil([&] { return open == 0; });
    result.ms = Bench::msSince(clock);
    for (const FleetRequestChain &chain : chains) {
        result.failed += chain.failed() || !chain.finished() ? 1 : 0;
        result.requests += chain.requests();
    }
    return result;
}

// Reference (b): one kept-alive TLS socket per system, non-blocking, all on this thread.
class SocketSystem {
public:
    SocketSystem(quint16 port, const QSslConfiguration &config, int *open)
        : m_chain(LockboxSim::AdminId, LockboxSim::adminPassword()), m_open(open) {
        m_socket.setSslConfiguration(config);
        QObject::connect(&m_socket, &QSslSocket::encrypted, &m_socket, [this] { send(); });
        QObject::connect(&m_socket, &QSslSocket::readyRead, &m_socket, [this] { read(); });
        QObject::connect(&m_socket, &QSslSocket::errorOccurred, &m_socket, [this] { fail(); });
        m_socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    }
    const FleetRequestChain &chain() const { return m_chain; }

private:
    void send() {
        QByteArray request = "GET /lockwarden2.api";
        const QByteArray query = m_chain.query();
        if (!query.isEmpty())
            request += '?' + query;
        request += " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: keep-alive\r\n\r\n";
        m_socket.write(request);
    }
    void read() {
        m_buffer += m_socket.readAll();
        for (;;) {
            if (m_bodyAt < 0) {
                const qsizetype end = m_buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = m_buffer.left(end).toLower();
                const qsizetype at = head.indexOf("content-length:");
                if (at < 0) {
                    fail();
                    return;
                }
                const qsizetype lineEnd = head.indexOf('\r', at);
                m_length = head.mid(at + 15, (lineEnd < 0 ? head.size() : lineEnd) - at - 15)
                               .trimmed()
                               .toLongLong();
                m_bodyAt = end + 4;
            }
            if (m_buffer.size() < m_bodyAt + m_length)
                return;
            const QByteArray body = m_buffer.mid(m_bodyAt, m_length);
            m_buffer.remove(0, m_bodyAt + m_length);
            m_bodyAt = -1;
            m_chain.handle(body);
            if (m_chain.finished()) {
                finish();
                return;
            }
            send();
        }
    }
    void fail() {
        if (!m_chain.finished())
            m_chain.handle(QByteArray());
        finish();
    }
    void finish() {
        if (m_counted)
            return;
        m_counted = true;
        --*m_open;
    }

    QSslSocket m_socket;
    FleetRequestChain m_chain;
    QByteArray m_buffer;
    qsizetype m_bodyAt = -1;
    qsizetype m_length = 0;
    int *m_open;
    bool m_counted = false;
};

FleetResult runSocketReference(const LockboxSim &sim) {
    const QSslConfiguration config = trustingSim();
    int open = Systems;
    std::vector<std::unique_ptr<SocketSystem>> systems;
    systems.reserve(Systems);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Systems; ++i)
        systems.push_back(std::make_unique<SocketSystem>(sim.tlsPort(i), config, &open));
    spinUntil([&] { return open == 0; });
    FleetResult result;
    result.ms = Bench::msSince(clock);
    for (const auto &system : systems) {
        result.failed += system->chain().failed() || !system->chain().finished() ? 1 : 0;
        result.requests += system->chain().requests();
    }
    return result;
}

// A lock system's row is done when it shows its online status row and a "Benutzer" group with
// all `users` rows.
// Lets the peak resident memory (VmHWM) start again from the present size.
void resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct WindowResult {
    double shownMs = 0;  // the window constructed and shown, from the login's answer
    double onlineMs = 0; // every system's chain done (ready)
    double filledMs = 0; // every row online with its users
    bool complete = false;
    int livenessChecks = 0; // one request each, sent by systems quiet for a minute
    double worstLateMs = 0;
    qint64 peakThreads = 0;
    qint64 peakMemoryKb = 0;
    int poolSize = 0;
    PollWorkerTracker::Stats workers;
};

WindowResult runWindow(const std::vector<int> &activeUsers) {
    WindowResult result;
    resetPeakMemory();
    ThreadSampler threads;
    Bench::Heartbeat heartbeat;
    heartbeat.start();
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<lwStudioMainForm> window =
        GuiDriver::openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    result.shownMs = Bench::msSince(clock);
    if (window)
        QObject::connect(window->fleet, &LockFleet::systemChecked, window.get(),
                         [&result] { ++result.livenessChecks; });
    // The window adds a long list in batches once it is shown.
    if (window)
        spinUntil([&] { return window->fleet->waitingToBeAdded() == 0; });
    if (!window || window->connections.size() != Systems) {
        std::fprintf(stderr, "the main window did not open with %d lock systems\n", Systems);
        return result;
    }
    std::fprintf(stderr, "window constructed and shown after %.1f ms\n", result.shownMs);
    // LW_BENCH_FLEET_POOL=N runs the workers on a pool of N threads instead of the window's
    // own choice, to see what the pool's size does to the workers' queueing.
    if (const int n = qEnvironmentVariableIntValue("LW_BENCH_FLEET_POOL"); n > 0)
        QThreadPool::globalInstance()->setMaxThreadCount(n);
    noteMemory("window open");
    int nextReady = 0;
    int nextFilled = 0;
    result.complete = spinUntil([&] {
        while (nextReady < Systems && window->connections[nextReady]->connection->status()->ready())
            ++nextReady;
        if (nextReady == Systems && result.onlineMs == 0) {
            result.onlineMs = Bench::msSince(clock);
            noteMemory("all chains done");
        }
        while (nextFilled < Systems &&
               GuiDriver::rowFilled(window->rows.rowOf(window->connections[nextFilled]),
                                    activeUsers[size_t(nextFilled)]))
            ++nextFilled;
        return nextFilled == Systems;
    });
    result.filledMs = Bench::msSince(clock);
    noteMemory("all rows filled");
    heartbeat.stop();
    result.worstLateMs = heartbeat.worstLateMs();
    std::fprintf(stderr, "worst heartbeat gap ended %.0f ms after the login began\n",
                 heartbeat.worstAtMs());
    result.peakThreads = threads.stop();
    result.peakMemoryKb = Bench::processStatus("VmHWM");
    result.poolSize = QThreadPool::globalInstance()->maxThreadCount();
    if (!result.complete)
        std::fprintf(stderr, "only %d of %d systems were online with their users\n", nextFilled,
                     Systems);
    spinUntil([&] { return window->runningWorkers.load() == 0; });
    result.workers = window->fleet->workerStats();
    window.reset();
    return result;
}

int requestTotal(LockboxSim &sim) {
    int total = 0;
    for (int i = 0; i < Systems; ++i)
        total += std::max(0, sim.requestCount(i));
    return total;
}

QString perSystem(int requests) {
    return QString::number(double(requests) / Systems, 'f', 1);
}

// Measures one fleet size and prints its rows; false when the console did not bring every
// system online.
bool measure(int systems) {
    Systems = systems;
    const bool small = systems <= SmallFleet;
    LockboxSim sim;
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.boxes = Systems;
    options.arguments = {QStringLiteral("--members"), QString::number(Members)};
    if (!sim.start(options)) {
        std::fprintf(stderr, "lockbox-sim: %s\n", qPrintable(sim.errorString()));
        return false;
    }
    // The fleet as the stored lock list, every box's certificate pinned, as after the
    // administrator confirmed each one.
    QList<Configurations::HostEntry> hosts;
    std::vector<int> activeUsers;
    for (int i = 0; i < Systems; ++i) {
        Configurations::instance().setTrustedCertificate(
            QStringLiteral("127.0.0.1"), sim.tlsPort(i), LockboxSim::certificateSha256().toHex());
        hosts.append({QStringLiteral("127.0.0.1"), sim.tlsPort(i)});
        activeUsers.push_back(
            sim.value(i, QStringLiteral("SELECT COUNT(*) FROM MEMBERS WHERE ACTIVE <> 0")).toInt());
    }
    Configurations::instance().storeHostList(hosts);

    int counted = requestTotal(sim);
    CpuTimes cpu = cpuTimes();
    const WindowResult window = runWindow(activeUsers);
    const CpuTimes windowCpu = cpuTimes() - cpu;
    const int consoleSent = requestTotal(sim) - counted;
    counted += consoleSent;
    // Liveness checks are not part of bringing the fleet online; a long fill has some.
    const int consoleRequests = consoleSent - window.livenessChecks;
    const QString checksLeftOut =
        window.livenessChecks > 0
            ? QStringLiteral(" (%1 liveness checks left out)").arg(window.livenessChecks)
            : QString();
    // LW_BENCH_FLEET_WINDOW_ONLY=1 leaves the references out (profiling the console alone).
    if (qEnvironmentVariableIntValue("LW_BENCH_FLEET_WINDOW_ONLY") == 1) {
        const PollWorkerTracker::Stats &w = window.workers;
        std::printf("window only: %s, shown after %s, %lld kB peak, pool %d, %lld threads; %d "
                    "workers, peak %d, mean queued %.1f ms, running %.1f ms, CPU %.2f ms, "
                    "worst heartbeat gap %s\n",
                    qPrintable(Bench::ms(window.filledMs)), qPrintable(Bench::ms(window.shownMs)),
                    static_cast<long long>(window.peakMemoryKb), window.poolSize,
                    static_cast<long long>(window.peakThreads), w.runs, w.peak,
                    double(w.queuedNs) / 1e6 / std::max(1, w.runs),
                    double(w.runningNs) / 1e6 / std::max(1, w.runs),
                    double(w.cpuNs) / 1e6 / std::max(1, w.runs),
                    qPrintable(Bench::ms(window.worstLateMs)));
        return window.complete;
    }
    cpu = cpuTimes();
    resetPeakMemory();
    const qint64 baseKb = Bench::processStatus("VmRSS");
    const FleetResult manager = runManagerReference(sim);
    const qint64 managerPeakKb = Bench::processStatus("VmHWM") - baseKb;
    const CpuTimes managerCpu = cpuTimes() - cpu;
    const int managerRequests = requestTotal(sim) - counted;
    counted += managerRequests;
    FleetResult sockets;
    CpuTimes socketCpu;
    int socketRequests = 0;
    if (small) {
        cpu = cpuTimes();
        sockets = runSocketReference(sim);
        socketCpu = cpuTimes() - cpu;
        socketRequests = requestTotal(sim) - counted;
    }

    if (manager.failed > 0 || sockets.failed > 0)
        std::fprintf(stderr, "reference chains failed: %d (one manager), %d (sockets)\n",
                     manager.failed, sockets.failed);

    // On a shared machine one pair of runs swings by ±0.15: the small fleet is measured in
    // pairs, console and reference alternately, and the median ratio is the figure.
    std::vector<double> ratios{window.filledMs / manager.ms};
    bool complete = window.complete && manager.failed == 0;
    for (int pair = 1; small && pair < ratioPairs; ++pair) {
        const WindowResult again = runWindow(activeUsers);
        const FleetResult reference = runManagerReference(sim);
        complete = complete && again.complete && reference.failed == 0;
        ratios.push_back(again.filledMs / reference.ms);
    }
    const double ratioA = Bench::quantile(ratios, 0.5);
    const auto [lowest, highest] = std::minmax_element(ratios.cbegin(), ratios.cend());
    const QString spread = ratios.size() > 1 ? QStringLiteral(", median of %1 pairs, %2–%3")
                                                   .arg(ratios.size())
                                                   .arg(*lowest, 0, 'f', 2)
                                                   .arg(*highest, 0, 'f', 2)
                                             : QString();

    const QString size = QStringLiteral("%1 systems × %2 members").arg(Systems).arg(Members);
    const double ratioGoal = small ? 1.3 : 1.5;
    Bench::row(QStringLiteral("1 · fleet online, %1 (all chains done at %2)")
                   .arg(size, Bench::ms(window.onlineMs)),
               Bench::ms(window.filledMs), Bench::ms(manager.ms) + " one manager",
               Bench::ratio(ratioA) + spread, QStringLiteral("≤ %1 ×").arg(ratioGoal),
               complete && ratioA <= ratioGoal);
    if (small) {
        Bench::row(QStringLiteral("1 · fleet online against raw sockets"),
                   Bench::ms(window.filledMs), Bench::ms(sockets.ms) + " raw TLS sockets",
                   Bench::ratio(window.filledMs / sockets.ms), QStringLiteral("informative"),
                   window.complete && sockets.failed == 0);
        Bench::row(QStringLiteral("1 · requests per system: console / one manager / sockets") +
                       checksLeftOut,
                   perSystem(consoleRequests),
                   perSystem(managerRequests) + " / " + perSystem(socketRequests), QString(),
                   QStringLiteral("the same"),
                   consoleRequests == managerRequests && managerRequests == socketRequests);
        Bench::row(QStringLiteral("1 · CPU time, benchmark process / stand-in: console, one "
                                  "manager, sockets"),
                   cpuText(windowCpu), cpuText(managerCpu) + ", " + cpuText(socketCpu), QString(),
                   QStringLiteral("informative"), true);
    } else {
        Bench::row(QStringLiteral("1 · %1 systems: requests per system, console / one manager")
                           .arg(Systems) +
                       checksLeftOut,
                   perSystem(consoleRequests), perSystem(managerRequests), QString(),
                   QStringLiteral("the same"), consoleRequests == managerRequests);
        Bench::row(QStringLiteral("1 · %1 systems: window shown after the login").arg(Systems),
                   Bench::ms(window.shownMs), QString(), QString(), QStringLiteral("≤ 1 s"),
                   window.shownMs <= 1000);
    }
    Bench::row(
        QStringLiteral("1 · %1 systems: threads of the process (peak, sampled)").arg(Systems),
        QString::number(window.peakThreads), QStringLiteral("pool of %1").arg(window.poolSize),
        QString(), QStringLiteral("≤ pool + 4 = %1").arg(window.poolSize + 4),
        window.peakThreads <= window.poolSize + 4);
    const double memoryMb = double(window.peakMemoryKb) / 1024;
    const double memoryGoal = small ? 150 : 450;
    Bench::row(QStringLiteral("1 · %1 systems: peak memory (VmHWM)").arg(Systems),
               QString::number(memoryMb, 'f', 1) + " MB", QString(), QString(),
               QStringLiteral("≤ %1 MB").arg(memoryGoal), memoryMb <= memoryGoal);
    Bench::row(QStringLiteral("1 · %1 systems: memory the one-manager reference added at its peak "
                              "(connections and rows as string lists)")
                   .arg(Systems),
               QString::number(double(managerPeakKb) / 1024, 'f', 1) + " MB", QString(), QString(),
               QStringLiteral("informative"), true);
    Bench::row(QStringLiteral("1 · %1 systems: worst heartbeat gap while the fleet comes online")
                   .arg(Systems),
               Bench::ms(window.worstLateMs), QString(), QString(), QStringLiteral("≤ 100 ms"),
               window.worstLateMs <= 100);
    const PollWorkerTracker::Stats &w = window.workers;
    const double runs = std::max(1, w.runs);
    Bench::row(QStringLiteral("1 · %1 systems: poll workers, %2 runs, peak %3 at once; mean "
                              "queued / running / CPU per run")
                   .arg(Systems)
                   .arg(w.runs)
                   .arg(w.peak),
               Bench::ms(double(w.queuedNs) / 1e6 / runs) + " / " +
                   Bench::ms(double(w.runningNs) / 1e6 / runs) + " / " +
                   Bench::ms(double(w.cpuNs) / 1e6 / runs),
               QString(), QString(), QStringLiteral("informative"), true);
    return window.complete;
}

} // namespace

int main(int argc, char *argv[]) {
    HeapPolicy::apply(); // the console's heap, as its main() sets it
    LwTest::isolateSettings();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    if (const int n = qEnvironmentVariableIntValue("LW_BENCH_FLEET_SYSTEMS"); n > 0)
        return measure(n) ? 0 : 1;
    const bool small = measure(SmallFleet);
    const bool large = measure(LargeFleet);
    return small && large ? 0 : 1;
}
