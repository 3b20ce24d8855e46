// Applying a desired state: 50 new people with rights onto 300 lock systems (HTTPS, 40 lock
// users each), through the operations of the console, one per system, against the same
// statements (insert, delete rights, insert rights per person and system) sent by one
// QNetworkAccessManager to the same boxes, every box at once, each box's statements one after
// the other. Both start logged in. The console reads each system's table again under its slot
// before it writes; the stand-in's request counters say how many requests each side sent.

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

#include <functional>
#include <vector>

namespace {

constexpr int Systems = 300;
constexpr int People = 50;
constexpr int StatementsPerPerson = 3; // insert, delete rights, insert rights
constexpr qint64 LimitMs = 20 * 60 * 1000;

bool spinUntil(const std::function<bool()> &done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > LimitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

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

} // namespace

int main(int argc, char *argv[]) {
    HeapPolicy::apply();
    LwTest::isolateSettings();
    QCoreApplication app(argc, argv);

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
            QStringLiteral("127.0.0.1"), sim.tlsPort(i), LockboxSim::certificateSha256().toHex());
        hosts << QStringLiteral("127.0.0.1:%1").arg(sim.tlsPort(i));
    }

    // The console: the fleet read, the plan made, one operation per system.
    FleetReader reader(hosts, LockboxSim::AdminId, LockboxSim::adminPassword(), 6);
    if (!reader.read(QDeadlineTimer(LimitMs))) {
        std::fprintf(stderr, "the fleet was not read\n");
        return 1;
    }
    const QList<DesiredStatePlan::System> systems =
        FleetPlanning::systemsOf(reader.fleet().systems());
    const QList<DesiredStatePlan::SystemPlan> plan =
        DesiredStatePlan::compute(rowsFor(systems), systems, {}, QDate::currentDate());
    const DesiredStatePlan::Counts counts = DesiredStatePlan::counts(plan);
    std::fprintf(stderr, "plan: %d additions, %d other changes\n", counts.add,
                 counts.writes() - counts.add);
    int before = requestTotal(sim);
    int applied = 0;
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
                             [&applied](const DesiredStateApply::ChangeResult &r) {
                                 applied += r.outcome == DesiredStateApply::Applied ? 1 : 0;
                             });
            runner.start(operation);
        }
        spinUntil([&runner] { return runner.running() == 0; });
    }
    const double consoleMs = Bench::msSince(clock);
    const int consoleRequests = requestTotal(sim) - before;

    // The reference: log in to every box (not timed), then the same statements.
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
    spinUntil([&] { return open == 0; });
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
    before = requestTotal(sim);
    int confirmed = 0;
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
            confirmed += body.contains("<rc>0</rc>") ? 1 : 0;
            change(i, n + 1);
        });
    };
    clock.restart();
    for (int i = 0; i < Systems; ++i)
        change(i, 0);
    spinUntil([&] { return open == 0; });
    const double referenceMs = Bench::msSince(clock);
    const int referenceRequests = requestTotal(sim) - before;

    std::fprintf(stderr,
                 "console: %d of %d changes applied, %d requests, %.0f ms; reference: %d "
                 "of %d statements confirmed, %d requests, %.0f ms\n",
                 applied, counts.writes(), consoleRequests, consoleMs, confirmed,
                 Systems * People * StatementsPerPerson, referenceRequests, referenceMs);
    const int statementsNeeded = Systems * People * StatementsPerPerson;
    const double perSystem = double(consoleRequests) / Systems;
    Bench::row(QStringLiteral("desired state: apply of 50 people onto 300 systems, requests per "
                              "system (table read under the slot included)"),
               QString::number(perSystem, 'f', 1),
               QString::number(double(statementsNeeded) / Systems, 'f', 1) +
                   QStringLiteral(" statements"),
               QString(), QStringLiteral("≤ statements + 10 (the table's read)"),
               applied == counts.writes() && consoleRequests <= statementsNeeded + 10 * Systems);
    const double ratio = referenceMs > 0 ? consoleMs / referenceMs : 0;
    Bench::row(QStringLiteral("desired state: apply of 50 people onto 300 systems, time"),
               Bench::ms(consoleMs),
               Bench::ms(referenceMs) + QStringLiteral(" the statements through one manager"),
               Bench::ratio(ratio), QStringLiteral("≤ 1.3 ×"),
               applied == counts.writes() && ratio <= 1.3);
    return 0;
}
