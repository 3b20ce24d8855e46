// Staff tree: the main window's whole staff load (buildStaffTree: the three directory pages over
// loopback, their rows read into records, the role tree built and shown as the "Orvalis" branch)
// for 25,000 and 50,000 staff in 300 roles, against fetching the same three pages with a plain
// network manager and no processing at all. A 10 ms heartbeat timer on the GUI thread shows how
// late the window's event loop ever was while the load ran.

#include "BenchSupport.h"
#include "GuiDriver.h"
#include "StaffdirSim.h"
#include "TestSupport.h"

#include "ui/StaffBranch.h"
#include "ui/lwStudioMainForm.h"
#include "ui/lwTreeWidgetItem.h"
#include "util/HeapPolicy.h"

#include <QApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

const char *const Auth = "tqwzrkmJdLoX"; // the stand-in's default access value
constexpr int Roles = 300;
constexpr int Runs = 3;

// The three statements of a staff load, in the order the console sends them.
const char *const Statements[] = {
    "SELECT ID, NAME, PARENT FROM ROLES WHERE ACTIVE = 1 ORDER BY PARENT",
    "SELECT LASTNAME, FIRSTNAME, TITLE, ID, ONEOPEN, ACTIVE, PERSNUMBER FROM MEMBERS WHERE "
    "ACTIVE = 1",
    "SELECT MEMBERS_ID, ROLES_ID FROM MEMBERRIGHTS",
};

// The reference: the same three pages, one after the other, only read into memory.
qint64 fetchPages(QNetworkAccessManager &manager, quint16 port) {
    qint64 bytes = 0;
    for (const char *statement : Statements) {
        const QByteArray url = "http://127.0.0.1:" + QByteArray::number(port) +
                               "/system/sql.jsp?limit=0&auth=" + Auth +
                               "&sqlTxt=" + QUrl::toPercentEncoding(QString::fromLatin1(statement));
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl::fromEncoded(url)));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        bytes += reply->readAll().size();
        reply->deleteLater();
    }
    return bytes;
}

// Rows below a tree row, the row itself not counted.
qsizetype rowsBelow(const QTreeWidgetItem *item) {
    qsizetype rows = item->childCount();
    for (int i = 0; i < item->childCount(); ++i) {
        rows += rowsBelow(item->child(i));
    }
    return rows;
}

double median(std::vector<double> values) {
    return Bench::quantile(std::move(values), 0.5);
}

} // namespace

int main(int argc, char *argv[]) {
    HeapPolicy::apply(); // the console's heap, as its main() sets it
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    LwTest::isolateSettings();

    // No lock systems are configured: the window only holds the staff branch.
    std::unique_ptr<lwStudioMainForm> window = GuiDriver::openWindow(4711, QStringLiteral("x"));
    if (!window || window->startupCancelled()) {
        std::fprintf(stderr, "main window did not open\n");
        return 1;
    }

    double previous = 0;
    for (const int staff : {25000, 50000}) {
        LwTest::StaffdirSim sim;
        if (!sim.start({QStringLiteral("--staff"), QString::number(staff),
                        QStringLiteral("--roles"), QString::number(Roles)})) {
            std::fprintf(stderr, "staffdir-sim: %s\n", qPrintable(sim.errorString()));
            return 1;
        }

        std::vector<double> loads;
        std::vector<double> gaps;
        std::vector<double> fetches;
        qsizetype rows = 0;
        qint64 bytes = 0;
        QNetworkAccessManager manager;
        for (int run = 0; run < Runs; ++run) {
            // Each run is a fresh load into a window without a staff branch.
            window->staffBranch->removeRows();
            QCoreApplication::processEvents();

            Bench::Heartbeat heartbeat;
            heartbeat.start();
            QElapsedTimer timer;
            timer.start();
            window->buildStaffTree(sim.host());
            // Shown: the events the new rows caused (layout, paint) are handled too.
            QCoreApplication::processEvents();
            loads.push_back(Bench::msSince(timer));
            heartbeat.stop();
            gaps.push_back(heartbeat.worstLateMs());
            rows = window->staffBranch->staffRootItem
                       ? rowsBelow(window->staffBranch->staffRootItem)
                       : 0;

            timer.start();
            bytes = fetchPages(manager, sim.port());
            fetches.push_back(Bench::msSince(timer));
        }
        sim.stop();

        const double load = median(loads);
        const double fetch = median(fetches);
        const double gap = median(gaps);
        const double worstGap = *std::max_element(gaps.begin(), gaps.end());
        Bench::row(QStringLiteral("3 · staff tree (buildStaffTree), %1 staff in %2 roles "
                                  "(%3 rows, %4 MB of pages), median of %5")
                       .arg(staff)
                       .arg(Roles)
                       .arg(rows)
                       .arg(double(bytes) / 1e6, 0, 'f', 1)
                       .arg(Runs),
                   Bench::ms(load), Bench::ms(fetch) + QStringLiteral(" fetching the 3 pages only"),
                   Bench::ratio(load / std::max(fetch, 1e-6)), QStringLiteral("report"), true);
        Bench::row(QStringLiteral("3 · staff tree, %1 staff: heartbeat 10 ms, worst lateness "
                                  "(median of %2; worst run %3)")
                       .arg(staff)
                       .arg(Runs)
                       .arg(Bench::ms(worstGap)),
                   Bench::ms(gap), QString(), QString(), QStringLiteral("≤ 50 ms"), gap <= 50.0);
        if (previous > 0) {
            const double growth = load / previous;
            Bench::row(QStringLiteral("3 · staff tree, time(50k) / time(25k)"),
                       Bench::ratio(growth), QString(), QString(), QStringLiteral("≤ 2.3 ×"),
                       growth <= 2.3);
        }
        previous = load;
    }
    window.reset();
    return 0;
}
