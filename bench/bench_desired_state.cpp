// Planning a desired-state file for a large fleet: 2,000 lock systems with 200 lock users each,
// and a file of one row per system and lock user (400,000 rows, every tenth person renamed, every
// twentieth left out, so the plan has changes and deactivations to find). The member tables are
// in memory as after the poll read them. The figure is the plan alone; the reference, in the
// same run, is parsing the same file with the same reader. The plan is linear when the same
// measurement at half the size takes about half the time.

#include "BenchSupport.h"
#include "policy/DesiredStateFile.h"
#include "policy/DesiredStatePlan.h"
#include "policy/DesiredStateReader.h"

#include <QDate>

#include <cstdio>

namespace {

constexpr int LockUsers = 200;

struct Fleet {
    QList<DesiredStatePlan::System> systems;
    QStringList hostPorts;
    QByteArray file;
};

Fleet makeFleet(int systemCount) {
    Fleet fleet;
    QByteArray file = QByteArray(DesiredStateFile::header) + "\r\n";
    file.reserve(qsizetype(systemCount) * LockUsers * 60);
    for (int s = 0; s < systemCount; ++s) {
        DesiredStatePlan::System system;
        system.hostPort = QStringLiteral("10.%1.%2.1:443").arg(s / 256).arg(s % 256);
        system.server = QStringLiteral("Filiale %1").arg(s);
        system.state = QStringLiteral("online");
        system.loginUser = 4711;
        QList<LockMember> members;
        members.reserve(LockUsers);
        for (int u = 0; u < LockUsers; ++u) {
            LockMember m;
            m.id = u + 1;
            m.lockUser = u + 1;
            m.active = 1;
            m.persNumber = 100000 + qint64(s) * LockUsers + u;
            m.lastName = QStringLiteral("Name%1").arg(u);
            m.firstName = QStringLiteral("Vorname");
            m.rights = {QList<int>{2, 3}, QList<int>{2}, {}};
            members.append(m);
            if (u % 20 == 19)
                continue; // left out: deactivated
            const QByteArray last = u % 10 == 0 ? QByteArray("Neu") : m.lastName.toUtf8();
            file += QByteArray::number(m.persNumber) + ';' + last + ";Vorname;;" +
                    system.hostPort.toUtf8() + ";1:2 1:3 2:2;;\r\n";
        }
        system.members = members;
        fleet.hostPorts.append(system.hostPort);
        fleet.systems.append(system);
    }
    fleet.file = file;
    return fleet;
}

struct Measured {
    double parseMs = 0;
    double planMs = 0;
    int changes = 0;
};

Measured measure(int systemCount) {
    const Fleet fleet = makeFleet(systemCount);
    Measured m;
    DesiredStateReader::Result read;
    m.parseMs = Bench::bestCpuMs(
        [&] { read = DesiredStateReader::read(fleet.file, fleet.hostPorts, {}); }, 3);
    if (!read.ok()) {
        std::fprintf(stderr, "the file did not read: %s\n", qPrintable(read.error));
        return m;
    }
    QList<DesiredStatePlan::SystemPlan> plan;
    m.planMs = Bench::bestCpuMs(
        [&] {
            plan = DesiredStatePlan::compute(read.rows, fleet.systems, {}, QDate(2026, 12, 14));
        },
        3);
    m.changes = DesiredStatePlan::counts(plan).writes();
    return m;
}

} // namespace

int main() {
    const Measured half = measure(1000);
    const Measured full = measure(2000);
    std::fprintf(stderr,
                 "1,000 systems: parse %.0f ms, plan %.0f ms; 2,000: parse %.0f ms, plan "
                 "%.0f ms, %d changes\n",
                 half.parseMs, half.planMs, full.parseMs, full.planMs, full.changes);
    const double ratio = full.parseMs > 0 ? full.planMs / full.parseMs : 0;
    Bench::row(QStringLiteral("desired state: plan of 2,000 systems × 200 lock users, 400,000 "
                              "rows (thread CPU)"),
               Bench::ms(full.planMs), Bench::ms(full.parseMs) + QStringLiteral(" (parse)"),
               Bench::ratio(ratio), QStringLiteral("≤ 1.5 ×"), full.changes > 0 && ratio <= 1.5);
    const double growth = half.planMs > 0 ? full.planMs / half.planMs : 0;
    Bench::row(QStringLiteral("desired state: plan at twice the fleet"), Bench::ms(full.planMs),
               Bench::ms(half.planMs) + QStringLiteral(" (1,000 systems)"), Bench::ratio(growth),
               QStringLiteral("≤ 2.3 ×"), growth <= 2.3);
    return 0;
}
