// Applying a desired state: 50 new people with rights onto 300 lock systems (HTTPS, 40 lock
// users each), through the operations of the console, one per system, against the same
// statements (insert, delete rights, insert rights per person and system) sent by one
// QNetworkAccessManager to the same boxes, every box at once, each box's statements one after
// the other. Both start logged in. The console reads each system's table again under its slot
// before it writes; the stand-in's request counters say how many requests each side sent.
//
// On a shared machine the reference alone swings by more than half between runs: the time is
// measured in three pairs of runs, console then reference, each pair on boxes started afresh
// (the console's fleet is closed before its reference runs), and the median ratio is the
// figure. While a side runs, the main thread sleeps until its next event.

#include "BenchSupport.h"
#include "FleetRequestChain.h"
#include "LockboxSim.h"
#include "TestSupport.h"
#include "api/LwSqlStatements.h"
#include "locks/LockFleet.h"
#include "ops/FleetReader.h"
#include "ops/OperationRunner.h"
#include "policy/DesiredStateApply.h"
#include "policy/DesiredStatePlan.h"
#include "policy/FleetPlanning.h"
#include "settings/Configurations.h"
#include "util/HeapPolicy.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr int Systems = 300;
constexpr int People = 50;
constexpr int StatementsPerPerson = 3; // insert, delete rights, insert rights
constexpr int Pairs = 3;
constexpr qint64 LimitMs = 20 * 60 * 1000;

int requestTotal(LockboxSim &sim) {
    int total = 0;
    for (int i = 0; i < Systems; ++i)
        total += std::max(0, sim.requestCount(i));
    return total;
}

// The desired state: everyone on the box as they are, and the 50 new people everywhere.
QList<DesiredStateRow> rowsFor(const QList<DesiredStatePlan::System> &systems) {
    QList<DesiredStateRow> rows;
    for (const DesiredStatePlan::System &system : systems) {
        for (const LockMember &m : system.members.value_or(QList<LockMember>())) {
            if (!m.active || m.persNumber <= 0)
                continue;
            DesiredStateRow row;
            row.persNumber = m.persNumber;
            row.lastName = m.lastName;
            row.firstName = m.firstName;
            row.title = m.title;
            row.systems = {system.hostPort};
            row.rights = m.rights;
            rows.append(row);
        }
    }
    for (int p = 0; p < People; ++p) {
        DesiredStateRow row;
        row.persNumber = 900000 + p;
        row.lastName = QStringLiteral("Neu%1").arg(p);
        row.firstName = QStringLiteral("Person");
        row.everySystem = true;
        row.rights = {QList<int>{2, 3}, QList<int>{2}, {}};
        rows.append(row);
    }
    return rows;
}

// CPU time of this process so far (every thread), in milliseconds.
double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Run {
    double ms = 0;
    double cpuMs = 0; // of this process (the stand-in not counted)
    qint64 peakThreads = 0;
    int requests = 0;
    int done = 0;   // changes applied, statements confirmed
    int wanted = 0; // changes planned, statements sent
};

// The console: the fleet read (not timed), the plan made, one operation per system.
Run runConsole(LockboxSim &sim, const QStringList &hosts) {
    Run run;
    FleetReader reader(hosts, LockboxSim::AdminId, LockboxSim::adminPassword(), 6);
    if (!reader.read(QDeadlineTimer(LimitMs))) {
        std::fprintf(stderr, "the fleet was not read\n");
        return run;
    }
    const QList<DesiredStatePlan::System> systems =
        FleetPlanning::systemsOf(reader.fleet().systems());
    const QList<DesiredStatePlan::SystemPlan> plan =
        DesiredStatePlan::compute(rowsFor(systems), systems, {}, QDate::currentDate());
    const DesiredStatePlan::Counts counts = DesiredStatePlan::counts(plan);
    std::fprintf(stderr, "plan: %d additions, %d other changes\n", counts.add,
                 counts.writes() - counts.add);
    run.wanted = counts.writes();
    const int before = requestTotal(sim);
    const double cpu = processCpuMs();
    QElapsedTimer clock;
    clock.start();
    {
        OperationRunner runner(reader.fleet());
        for (const DesiredStatePlan::SystemPlan &system : plan) {
            theLwConnection *record =
                FleetPlanning::recordOf(reader.fleet().systems(), system.hostPort);
            if (!record || system.changes.isEmpty())
                continue;
            auto *operation = new DesiredStateApply(record, system.changes, {});
            QObject::connect(operation, &DesiredStateApply::changeDone, &runner,
                             [&run](const DesiredStateApply::ChangeResult &r) {
                                 run.done += r.outcome == DesiredStateApply::Applied ? 1 : 0;
                             });
            runner.start(operation);
        }
        // How many threads the process runs at most meanwhile (sampled).
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, [&run] {
            run.peakThreads = std::max<qint64>(run.peakThreads, Bench::processStatus("Threads"));
        });
        sample.start(200);
        Bench::runUntil([&runner] { return runner.running() == 0; }, LimitMs);
    }
    run.ms = Bench::msSince(clock);
    run.cpuMs = processCpuMs() - cpu;
    run.requests = requestTotal(sim) - before;
    std::fprintf(stderr, "console: peak %lld kB resident, up to %lld threads\n",
                 Bench::processStatus("VmHWM"), run.peakThreads);
    return run;
}

// The reference: log in to every box (not timed), then the same statements, each box's one
// after the other.
Run runReference(LockboxSim &sim) {
    Run run;
    QNetworkAccessManager manager;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates({LockboxSim::certificate()});
    std::vector<FleetRequestChain> chains(
        Systems, FleetRequestChain(LockboxSim::AdminId, LockboxSim::adminPassword()));
    const auto get = [&](int i, const QByteArray &query, std::function<void(QByteArray)> then) {
        QByteArray url =
            "https://127.0.0.1:" + QByteArray::number(sim.tlsPort(i)) + "/lockwarden2.api";
        if (!query.isEmpty())
            url += '?' + query;
        QNetworkRequest request(QUrl::fromEncoded(url, QUrl::StrictMode));
        request.setSslConfiguration(config);
        QNetworkReply *reply = manager.get(request);
        QObject::connect(reply, &QNetworkReply::finished, &manager, [reply, then] {
            reply->deleteLater();
            then(reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray());
        });
    };
    int open = Systems;
    std::function<void(int)> login = [&](int i) {
        get(i, chains[size_t(i)].query(), [&, i](const QByteArray &body) {
            chains[size_t(i)].handle(body);
            if (chains[size_t(i)].finished())
                --open;
            else
                login(i);
        });
    };
    for (int i = 0; i < Systems; ++i)
        login(i);
    Bench::runUntil([&] { return open == 0; }, LimitMs);
    // Each box's statements, one after the other.
    std::vector<QList<QString>> statements(Systems);
    for (int i = 0; i < Systems; ++i) {
        for (int p = 0; p < People; ++p) {
            LockMember m;
            m.id = 80000 + p;
            m.lockUser = 500 + p;
            m.active = 1;
            m.persNumber = 950000 + p;
            m.lastName = QStringLiteral("Ref%1").arg(p);
            m.firstName = QStringLiteral("Person");
            StdRights rights;
            rights.rights = {QList<int>{2, 3}, QList<int>{2}, {}};
            statements[size_t(i)] << LwSqlStatements::insertMember(m)
                                  << LwSqlStatements::deleteRights(m.id)
                                  << LwSqlStatements::insertRights(m.id, rights, 3);
        }
    }
    run.wanted = Systems * People * StatementsPerPerson;
    const int before = requestTotal(sim);
    open = Systems;
    std::function<void(int, int)> change = [&](int i, int n) {
        if (n >= statements[size_t(i)].size()) {
            --open;
            return;
        }
        const QByteArray query = chains[size_t(i)].session() +
                                 "&query=" + QUrl::toPercentEncoding(statements[size_t(i)][n]) +
                                 "&cmd=8&dbcmd=3";
        get(i, query, [&, i, n](const QByteArray &body) {
            run.done += body.contains("<rc>0</rc>") ? 1 : 0;
            change(i, n + 1);
        });
    };
    const double cpu = processCpuMs();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < Systems; ++i)
        change(i, 0);
    Bench::runUntil([&] { return open == 0; }, LimitMs);
    run.ms = Bench::msSince(clock);
    run.cpuMs = processCpuMs() - cpu;
    run.requests = requestTotal(sim) - before;
    return run;
}

} // namespace

int main(int argc, char *argv[]) {
    HeapPolicy::apply();
    LwTest::isolateSettings();
    QCoreApplication app(argc, argv);

    std::vector<double> ratios;
    std::vector<Run> consoleRuns;
    std::vector<Run> referenceRuns;
    bool complete = true;
    for (int pair = 0; pair < Pairs; ++pair) {
        LockboxSim sim;
        LockboxSim::Options options;
        options.transport = LockboxSim::Https;
        options.boxes = Systems;
        if (!sim.start(options)) {
            std::fprintf(stderr, "lockbox-sim: %s\n", qPrintable(sim.errorString()));
            return 1;
        }
        QStringList hosts;
        for (int i = 0; i < Systems; ++i) {
            Configurations::instance().setTrustedCertificate(
                QStringLiteral("127.0.0.1"), sim.tlsPort(i),
                LockboxSim::certificateSha256().toHex());
            hosts << QStringLiteral("127.0.0.1:%1").arg(sim.tlsPort(i));
        }
        const Run console = runConsole(sim, hosts);
        const Run reference = runReference(sim);
        std::fprintf(stderr,
                     "pair %d: console: %d of %d changes applied, %d requests, %.0f ms (CPU "
                     "%.0f ms); reference: %d of %d statements confirmed, %d requests, %.0f ms "
                     "(CPU %.0f ms)\n",
                     pair + 1, console.done, console.wanted, console.requests, console.ms,
                     console.cpuMs, reference.done, reference.wanted, reference.requests,
                     reference.ms, reference.cpuMs);
        complete = complete && console.wanted > 0 && console.done == console.wanted &&
                   reference.done == reference.wanted;
        ratios.push_back(reference.ms > 0 ? console.ms / reference.ms : 0);
        consoleRuns.push_back(console);
        referenceRuns.push_back(reference);
    }

    // The pair whose ratio is the median gives the times shown.
    std::vector<size_t> order(ratios.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return ratios[a] < ratios[b]; });
    const size_t median = order[order.size() / 2];
    const double ratio = ratios[median];
    const auto [lowest, highest] = std::minmax_element(ratios.cbegin(), ratios.cend());

    const int statementsNeeded = Systems * People * StatementsPerPerson;
    int mostRequests = 0;
    for (const Run &run : consoleRuns)
        mostRequests = std::max(mostRequests, run.requests);
    Bench::row(QStringLiteral("desired state: apply of 50 people onto 300 systems, requests per "
                              "system (table read under the slot included)"),
               QString::number(double(mostRequests) / Systems, 'f', 1),
               QString::number(double(statementsNeeded) / Systems, 'f', 1) +
                   QStringLiteral(" statements"),
               QString(), QStringLiteral("≤ statements + 10 (the table's read)"),
               complete && mostRequests <= statementsNeeded + 10 * Systems);
    Bench::row(QStringLiteral("desired state: apply of 50 people onto 300 systems, time"),
               Bench::ms(consoleRuns[median].ms),
               Bench::ms(referenceRuns[median].ms) +
                   QStringLiteral(" the statements through one manager"),
               Bench::ratio(ratio) + QStringLiteral(", median of %1 pairs, %2–%3")
                                         .arg(Pairs)
                                         .arg(*lowest, 0, 'f', 2)
                                         .arg(*highest, 0, 'f', 2),
               QStringLiteral("≤ 1.3 ×"), complete && ratio <= 1.3);
    return 0;
}
