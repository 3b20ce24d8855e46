// Fleet health at 2,000 lock systems: what one poll tick costs the GUI thread for the counts in
// the status bar, when 20 systems changed since the last tick (their new state observed, the
// counts and the status bar text made anew), against counting the whole fleet from the status
// blocks on every tick.

#include "BenchSupport.h"

#include "api/LwLockStatus.h"
#include "locks/FleetHealth.h"

#include <QCoreApplication>
#include <QDateTime>

#include <memory>
#include <vector>

namespace {

constexpr int Systems = 2000;
constexpr int ChangedPerTick = 20;
constexpr int Ticks = 2000;

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    FleetHealth health;
    std::vector<std::unique_ptr<LwLockStatus>> statuses;
    QStringList keys;
    for (int i = 0; i < Systems; ++i) {
        statuses.push_back(std::make_unique<LwLockStatus>());
        keys << QString::number(i);
        health.observe(keys.last(), keys.last(), FleetHealth::Online, {},
                       QDateTime::currentDateTime());
    }

    std::vector<double> incremental, recount;
    int sink = 0;
    for (int tick = 0; tick < Ticks; ++tick) {
        // The systems that changed this tick go offline or come back.
        const QDateTime now = QDateTime::currentDateTime();
        QElapsedTimer timer;
        timer.start();
        for (int c = 0; c < ChangedPerTick; ++c) {
            const int i = (tick * ChangedPerTick + c) % Systems;
            health.observe(keys[i], keys[i], tick % 2 ? FleetHealth::Online : FleetHealth::Offline,
                           {}, now);
        }
        sink += int(FleetHealth::countsText(health.counts(), true).size());
        incremental.push_back(Bench::msSince(timer));

        timer.start();
        FleetHealth::Counts counts;
        for (const auto &status : statuses) {
            const LwStatusValues v = status->values();
            ++counts.total;
            switch (FleetHealth::categoryOf(v.ready, v.state)) {
            case FleetHealth::Online:
                ++counts.online;
                break;
            case FleetHealth::Offline:
                ++counts.offline;
                break;
            case FleetHealth::Refused:
                ++counts.refused;
                break;
            case FleetHealth::Certificate:
                ++counts.certificate;
                break;
            }
        }
        sink += int(FleetHealth::countsText(counts, true).size());
        recount.push_back(Bench::msSince(timer));
    }
    const double median = Bench::quantile(incremental, 0.5);
    const double worst = Bench::quantile(incremental, 0.99);
    const double reference = Bench::quantile(recount, 0.5);
    Bench::row(QStringLiteral("fleet counts per poll tick, %1 systems, %2 changed (median; p99 %3)")
                   .arg(Systems)
                   .arg(ChangedPerTick)
                   .arg(Bench::ms(worst)),
               Bench::ms(median),
               QStringLiteral("recount of every status block ") + Bench::ms(reference),
               Bench::ratio(median / std::max(reference, 1e-6)), QStringLiteral("≤ 1 ms per tick"),
               median <= 1.0);
    return sink == 0 ? 1 : 0;
}
