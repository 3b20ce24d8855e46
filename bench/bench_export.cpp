// Export: 200 lock systems with 100 lock users each, hosted by one lockbox-sim process over
// HTTPS and brought online by the real main window (offscreen); the export documents the first
// 100 and then all 200 of them from the state the window cached.
//
// - PDF: the export command's worker (LockwardenOverviewPrinter::generate: snapshots, tables,
//   HTML, laid out and printed into the file) against a headless browser printing the very HTML
//   the HTML export wrote, in the same run. The browser's time is the whole command a user would
//   wait for, start-up included; its start-up alone (printing an empty page) is reported too.
// - The PDF's growth from 100 to 200 systems.
// - The worst lateness of a 10 ms heartbeat on the GUI thread while the worker runs, through the
//   whole export command (file dialog answered, progress box, worker on the thread pool).
// - HTML and CSV: the worker's time against writing the same bytes with a plain file write.

#include "../tests/export/ExportTestTools.h"
#include "../tests/export/ExportWindowSupport.h"
#include "BenchSupport.h"
#include "TestSupport.h"

#include "ui/LockwardenOverviewPrinter.h"
#include "ui/lwMessageBox.h"

#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QUrl>

namespace {

constexpr int Systems = 200;
constexpr int MembersPerSystem = 100;
constexpr int Runs = 3;

double median(std::vector<double> values) {
    return Bench::quantile(std::move(values), 0.5);
}

template <typename F> double medianMs(F &&work, int runs = Runs) {
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(Bench::msSince(timer));
    }
    return median(times);
}

// The export command's worker for `connections`, writing `fileName` in `format`; false when it
// reported a failure.
bool runWorker(const QList<LockwardenConnection *> &connections, const QString &fileName,
               int format) {
    LockwardenOverviewPrinter printer;
    printer.fileName = fileName;
    printer.format = format;
    printer.generate(connections);
    return printer.finished && !printer.failed;
}

// The browser is stopped after this long; its time is then only known to be longer.
constexpr int BrowserLimitMs = 300000;

// The headless browser's whole command printing `html` into `pdf`, in milliseconds; -1 when it
// failed or wrote nothing; BrowserLimitMs with `*stopped` set when it was still running then.
double browserPrintMs(const QString &html, const QString &pdf, bool *stopped) {
    QFile::remove(pdf);
    QProcess browser;
    browser.setStandardOutputFile(QProcess::nullDevice());
    browser.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    browser.start(QStringLiteral("chromium"),
                  {QStringLiteral("--headless"), QStringLiteral("--disable-gpu"),
                   QStringLiteral("--no-sandbox"), QStringLiteral("--print-to-pdf=") + pdf,
                   QUrl::fromLocalFile(html).toString()});
    if (!browser.waitForFinished(BrowserLimitMs) && browser.state() != QProcess::NotRunning) {
        browser.kill();
        browser.waitForFinished();
        *stopped = true;
        return BrowserLimitMs;
    }
    if (browser.exitStatus() != QProcess::NormalExit)
        return -1;
    const double elapsed = Bench::msSince(timer);
    return QFileInfo(pdf).size() > 0 ? elapsed : -1;
}

// Median of up to three browser commands; a single one when it takes longer than 20 s (the
// browser then takes minutes per size, and its run-to-run spread is far below the ratio).
double browserMedianMs(const QString &html, const QString &pdf, int *runs, bool *stopped) {
    std::vector<double> times;
    for (int r = 0; r < Runs; ++r) {
        const double elapsed = browserPrintMs(html, pdf, stopped);
        if (elapsed < 0)
            return -1;
        times.push_back(elapsed);
        if (elapsed > 20000)
            break;
    }
    if (runs)
        *runs = int(times.size());
    return median(times);
}

double plainWriteMs(const QByteArray &bytes, const QString &fileName) {
    return medianMs(
        [&] {
            QFile file(fileName);
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        },
        5);
}

// Whether the export's progress box is up (it is shown before the worker starts and hidden
// once the worker has finished).
bool progressVisible() {
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<lwMessageBox *>(top);
        if (!box || !box->isVisible())
            continue;
        auto *bar = box->findChild<QProgressBar *>(QStringLiteral("progressBar"));
        if (bar && bar->isVisible())
            return true;
    }
    return false;
}

// The calling thread's scheduler figures from /proc: time on a CPU and time runnable but waiting
// for one, in milliseconds.
struct SchedStat {
    double runMs = 0;
    double waitMs = 0;
};

SchedStat threadSchedStat() {
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    return {fields.value(0).toDouble() / 1e6, fields.value(1).toDouble() / 1e6};
}

// A 10 ms heartbeat on the GUI thread that tells the gaps while the progress box was up at both
// ends (the worker's time) from the gaps of the whole command.
class WorkerHeartbeat : public QObject {
public:
    WorkerHeartbeat() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
        m_last.start();
        m_timer.start();
    }
    double workerLateMs() const { return std::max(0.0, m_worker - 10.0); }
    double commandLateMs() const { return std::max(0.0, m_command - 10.0); }
    int workerTicks() const { return m_workerTicks; }
    // The GUI thread's own CPU time and its wait for a CPU while the worker ran.
    SchedStat workerSched() const {
        return {m_schedLast.runMs - m_schedFirst.runMs, m_schedLast.waitMs - m_schedFirst.waitMs};
    }

private:
    void tick() {
        const double gap = Bench::msSince(m_last);
        m_last.start();
        const bool up = progressVisible();
        m_command = std::max(m_command, gap);
        if (up && m_wasUp) {
            m_worker = std::max(m_worker, gap);
            m_schedLast = threadSchedStat();
            ++m_workerTicks;
        } else if (up) {
            m_schedFirst = threadSchedStat();
        }
        m_wasUp = up;
    }
    QTimer m_timer;
    QElapsedTimer m_last;
    double m_worker = 0;
    double m_command = 0;
    int m_workerTicks = 0;
    bool m_wasUp = false;
    SchedStat m_schedFirst;
    SchedStat m_schedLast;
};

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LwTest::isolateSettings();

    LockboxSim sim;
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.boxes = Systems;
    options.arguments = {QStringLiteral("--members"), QString::number(MembersPerSystem)};
    if (!sim.start(options)) {
        std::fprintf(stderr, "lockbox-sim: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    ExportWindow::storeFleet(sim, Systems);
    auto window = ExportWindow::openWindow();
    if (!window ||
        !QTest::qWaitFor([&] { return ExportWindow::online(*window, Systems); }, 600000)) {
        std::fprintf(stderr, "the window did not bring all %d systems online\n", Systems);
        return 1;
    }

    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.html"));
    ExportTest::writeAll(empty, QByteArray());
    bool stopped = false;
    const double browserStartMs =
        browserMedianMs(empty, dir.filePath(QStringLiteral("empty.pdf")), nullptr, &stopped);

    double pdf100 = 0;
    for (const int n : {100, Systems}) {
        QList<LockwardenConnection *> connections;
        for (int i = 0; i < n; ++i)
            connections << window->connections[i]->connection;
        const QString base = dir.filePath(QStringLiteral("fleet-%1").arg(n));
        const QString label =
            QStringLiteral("4 · export, %1 systems × %2 members").arg(n).arg(MembersPerSystem);

        // HTML first: its file is what the browser prints.
        bool ok = true;
        const double htmlMs = medianMs(
            [&] { ok &= runWorker(connections, base + ".html", LockwardenOverviewPrinter::Html); },
            5);
        const QByteArray html = ExportTest::readAll(base + ".html");
        const double htmlWriteMs = plainWriteMs(html, base + "-plain.html");
        const double csvMs = medianMs(
            [&] { ok &= runWorker(connections, base + ".csv", LockwardenOverviewPrinter::Csv); },
            5);
        const QByteArray csv = ExportTest::readAll(base + ".csv");
        const double csvWriteMs = plainWriteMs(csv, base + "-plain.csv");
        const double pdfMs = medianMs(
            [&] { ok &= runWorker(connections, base + ".pdf", LockwardenOverviewPrinter::Pdf); });
        const qint64 pdfBytes = QFileInfo(base + ".pdf").size();
        int browserRuns = 0;
        stopped = false;
        const double browserMs =
            browserMedianMs(base + ".html", base + "-browser.pdf", &browserRuns, &stopped);
        const QString atLeast = stopped ? QStringLiteral("> ") : QString();
        const QString atMost = stopped ? QStringLiteral("< ") : QString();
        if (!ok || browserMs < 0 || html.isEmpty() || csv.isEmpty()) {
            std::fprintf(stderr, "an export or the browser failed (%d systems)\n", n);
            return 1;
        }

        const double pdfRatio = pdfMs / browserMs;
        Bench::row(label + QStringLiteral(", PDF (%1 kB)").arg(pdfBytes / 1024), Bench::ms(pdfMs),
                   atLeast + Bench::ms(browserMs) +
                       QStringLiteral(" headless chromium --print-to-pdf of the same HTML, whole "
                                      "command, %1 run(s)%2 (its start-up alone: %3)")
                           .arg(browserRuns)
                           .arg(stopped ? QStringLiteral(", stopped unfinished") : QString())
                           .arg(Bench::ms(browserStartMs)),
                   atMost + Bench::ratio(pdfRatio), QStringLiteral("≤ 0.6 ×"), pdfRatio <= 0.6);
        const double net = browserMs - browserStartMs;
        if (net > 0) {
            Bench::row(label + QStringLiteral(", PDF against the browser without its start-up"),
                       Bench::ms(pdfMs),
                       atLeast + Bench::ms(net) +
                           QStringLiteral(" whole command − empty-page command"),
                       atMost + Bench::ratio(pdfMs / net), QStringLiteral("reported"), true);
        }
        Bench::row(label + QStringLiteral(", HTML (%1 kB)").arg(html.size() / 1024),
                   Bench::ms(htmlMs), Bench::ms(htmlWriteMs) + QStringLiteral(" plain file write"),
                   Bench::ratio(htmlMs / std::max(htmlWriteMs, 1e-6)), QStringLiteral("reported"),
                   true);
        Bench::row(label + QStringLiteral(", CSV (%1 kB)").arg(csv.size() / 1024), Bench::ms(csvMs),
                   Bench::ms(csvWriteMs) + QStringLiteral(" plain file write"),
                   Bench::ratio(csvMs / std::max(csvWriteMs, 1e-6)), QStringLiteral("reported"),
                   true);
        if (n == 100) {
            pdf100 = pdfMs;
        } else {
            const double growth = pdfMs / pdf100;
            Bench::row(QStringLiteral("4 · export, PDF time(200) / time(100)"),
                       Bench::ratio(growth), QString(), QString(), QStringLiteral("≤ 2.2 ×"),
                       growth <= 2.2);
        }

        // The whole command as the toolbar button runs it, for the heartbeat.
        std::vector<double> workerLate;
        std::vector<double> commandLate;
        std::vector<double> guiRun;
        std::vector<double> guiWait;
        for (int r = 0; r < Runs; ++r) {
            lwMessageBox::clearAnswers();
            lwMessageBox::setNextAnswer(1);
            const QString target = base + QStringLiteral("-command-%1.pdf").arg(r);
            const auto seen = ExportWindow::answerSaveDialog(target);
            WorkerHeartbeat heartbeat;
            LockwardenOverviewPrinter printer;
            printer.exportLocks(window.get(), connections);
            if (!seen->shown || printer.failed || QFileInfo(target).size() == 0 ||
                heartbeat.workerTicks() == 0) {
                std::fprintf(stderr, "the export command did not write %s\n", qPrintable(target));
                return 1;
            }
            workerLate.push_back(heartbeat.workerLateMs());
            commandLate.push_back(heartbeat.commandLateMs());
            guiRun.push_back(heartbeat.workerSched().runMs);
            guiWait.push_back(heartbeat.workerSched().waitMs);
        }
        // The same window idle (its polling goes on) for as long as the worker took: how late
        // the heartbeat is without any export, on this machine at this moment.
        Bench::Heartbeat idle;
        const SchedStat idleBefore = threadSchedStat();
        idle.start();
        QTest::qWait(int(pdfMs));
        idle.stop();
        const SchedStat idleAfter = threadSchedStat();
        const double late = median(workerLate);
        Bench::row(label + QStringLiteral(", worst heartbeat lateness while the PDF worker runs "
                                          "(median of %1 commands; %2 over the whole command; "
                                          "meanwhile the GUI thread ran %3 and waited %4 for a "
                                          "CPU)")
                               .arg(Runs)
                               .arg(Bench::ms(median(commandLate)))
                               .arg(Bench::ms(median(guiRun)))
                               .arg(Bench::ms(median(guiWait))),
                   Bench::ms(late),
                   Bench::ms(idle.worstLateMs()) +
                       QStringLiteral(" the idle window (polling) for as long as the worker "
                                      "takes; its GUI thread ran %1 and waited %2 for a CPU")
                           .arg(Bench::ms(idleAfter.runMs - idleBefore.runMs))
                           .arg(Bench::ms(idleAfter.waitMs - idleBefore.waitMs)),
                   QString(), QStringLiteral("≤ 100 ms"), late <= 100);
    }
    return 0;
}
