// Staff import: the staff directory stand-in's page with 25,000 and then 50,000 staff (one
// INSERT line per person) is fetched once over loopback, then turned into member records
// (the page reader filling the records straight from the page's bytes) and timed against a plain
// linear scan of the same bytes (indexOf over every row end), both in thread CPU time. A linear
// importer keeps its ratio to the scan flat, and its own time roughly doubles from 25,000 to
// 50,000. Freeing the records again is timed apart and reported.

#include "BenchSupport.h"
#include "StaffdirSim.h"
#include "TestSupport.h"
#include "staff/OrvalisRowConverter.h"
#include "util/HeapPolicy.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <QUrlQuery>

#include <limits>
#include <memory>

namespace {

const char *const Auth = "tqwzrkmJdLoX"; // the stand-in's default access value
// Least thread CPU time of this many runs each: on a busy shared machine wall-clock runs are
// interrupted by other processes; both the import and the scan are timed the same way.
constexpr int Runs = 15;

// The member page as the console asks for it, every row (active or not), so the page holds one
// line per generated person.
QByteArray fetchPage(quint16 port) {
    QByteArray url = "http://127.0.0.1:" + QByteArray::number(port) +
                     "/system/sql.jsp?limit=0&auth=" + Auth + "&sqlTxt=" +
                     QUrl::toPercentEncoding(QStringLiteral(
                         "SELECT LASTNAME, FIRSTNAME, TITLE, ID, ONEOPEN, ACTIVE, PERSNUMBER "
                         "FROM MEMBERS"));
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl::fromEncoded(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray page = reply->readAll();
    reply->deleteLater();
    return page;
}

} // namespace

int main(int argc, char *argv[]) {
    HeapPolicy::apply(); // the console's heap, as its main() sets it
    QCoreApplication app(argc, argv);

    // Sizes may be given on the command line (for a profile of one size); 25,000 and 50,000 by
    // default.
    QList<int> sizes;
    for (const QString &arg : QCoreApplication::arguments().mid(1)) {
        sizes.append(arg.toInt());
    }
    if (sizes.isEmpty()) {
        sizes = {25000, 50000};
    }
    double previous = 0;
    double previousRatio = 0;
    int previousSize = 0;
    for (const int staff : std::as_const(sizes)) {
        LwTest::StaffdirSim sim;
        if (!sim.start({QStringLiteral("--staff"), QString::number(staff)})) {
            std::fprintf(stderr, "staffdir-sim: %s\n", qPrintable(sim.errorString()));
            return 1;
        }
        const QByteArray page = fetchPage(sim.port());
        sim.stop();

        // The import is timed until the records are made; freeing them again (which the console
        // does only when a load is replaced, and the scan has no counterpart of) is timed apart.
        qsizetype records = 0;
        double importMs = std::numeric_limits<double>::max();
        double freeMs = std::numeric_limits<double>::max();
        for (int run = 0; run < Runs; ++run) {
            auto members = std::make_unique<QHash<int, OrvalisMember>>();
            const double start = Bench::threadCpuMs();
            OrvalisRowConverter::readMembers(page, members.get());
            const double read = Bench::threadCpuMs();
            records = members->size();
            members.reset();
            importMs = std::min(importMs, read - start);
            freeMs = std::min(freeMs, Bench::threadCpuMs() - read);
        }
        qsizetype rowEnds = 0;
        const double scanMs = Bench::bestCpuMs(
            [&] {
                rowEnds = 0;
                for (qsizetype at = page.indexOf(")\n"); at >= 0;
                     at = page.indexOf(")\n", at + 2)) {
                    ++rowEnds;
                }
            },
            Runs);
        const double ratio = importMs / std::max(scanMs, 1e-6);
        Bench::row(
            QStringLiteral("3 · staff import, %1 staff (%2 records, %3 MB page, thread CPU time)")
                .arg(staff)
                .arg(records)
                .arg(double(page.size()) / 1e6, 0, 'f', 1),
            Bench::ms(importMs),
            Bench::ms(scanMs) + QStringLiteral(" indexOf scan (%1 rows)").arg(rowEnds),
            Bench::ratio(ratio), QStringLiteral("≤ 5 ×"), ratio <= 5.0);
        Bench::row(
            QStringLiteral("3 · staff import, %1 staff: freeing the records again").arg(staff),
            Bench::ms(freeMs), QString(), QString(), QStringLiteral("informative"), true);
        if (previous > 0) {
            const double growth = importMs / previous;
            Bench::row(QStringLiteral("3 · staff import, time(%1k) / time(%2k)")
                           .arg(staff / 1000)
                           .arg(previousSize / 1000),
                       Bench::ratio(growth),
                       Bench::ratio(ratio / previousRatio) + " change of the ratio to the scan",
                       QString(), QStringLiteral("≤ 2.3 ×"), growth <= 2.3);
        }
        previous = importMs;
        previousRatio = ratio;
        previousSize = staff;
    }
    return 0;
}
