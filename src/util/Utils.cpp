/*
 * Process-wide helpers: a sleep on a condition variable that is never signalled, a test-adjustable
 * time scale held in an atomic so any thread reads it without a lock, and text helpers for person
 * names, controller variants, name order and arguments.
 */
#include "Utils.h"

#include <QCollator>
#include <QCoreApplication>
#include <QLocale>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace {

// Nobody ever notifies this pair: a wait on it is a sleep that cannot spin.
std::mutex sleepMutex;
std::condition_variable sleepCondition;

std::atomic<double> timeScaleFactor{1.0};

} // namespace

void Utils::sleep(int ms) {
    if (ms <= 0)
        return;
    // The deadline is fixed once, so repeated waits after spurious wake-ups do not stretch the
    // total.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // wait_until releases the mutex while it waits, so sleepers on different threads do not hold
    // each other up.
    std::unique_lock locker(sleepMutex);
    // wait_until returns early on a spurious wake-up; keep waiting until the deadline.
    while (sleepCondition.wait_until(locker, deadline) != std::cv_status::timeout) {
    }
}

void Utils::setTimeScale(double scale) {
    // NaN, zero, negative and infinite scales fall back to real time. NaN is caught because it
    // fails the > comparison.
    if (!(scale > 0.0) || !std::isfinite(scale))
        scale = 1.0;
    timeScaleFactor.store(scale);
}

double Utils::timeScale() {
    return timeScaleFactor.load();
}

int Utils::scaledMs(qint64 ms) {
    if (ms <= 0)
        return 0;
    // For example, 300000 ms at scale 0.001 gives 300. 1 ms at scale 0.001 rounds to 0 and is
    // raised to 1, so a positive limit never becomes zero. Huge products are capped at INT_MAX.
    const double scaled = std::round(static_cast<double>(ms) * timeScaleFactor.load());
    if (scaled >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return scaled < 1.0 ? 1 : static_cast<int>(scaled);
}

QString Utils::personText(const QString &lastName, const QString &firstName, qint64 persNumber) {
    // One pass over the pattern: a "%1" inside a name stays text.
    const QString number = QString::number(persNumber);
    if (firstName.isEmpty())
        return QStringLiteral("%1 (%2)").arg(lastName, number);
    return QStringLiteral("%1, %2 (%3)").arg(lastName, firstName, number);
}

QString Utils::controllerVariantName(int code) {
    switch (code) {
    case 1:
        return QStringLiteral("TX41");
    case 2:
        return QStringLiteral("TX42");
    case 3:
        return QStringLiteral("TY41");
    case 4:
        return QStringLiteral("TY42");
    // Any code other than 1 to 4 gives the translated fallback name.
    default:
        return QCoreApplication::translate("Utils", "unbekannt");
    }
}

QCollator Utils::nameCollator() {
    return QCollator(QLocale(QLocale::German, QLocale::Germany));
}

QStringList Utils::arguments(int argc, char *argv[]) {
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list.append(QString::fromLocal8Bit(argv[i]));
    return list;
}
