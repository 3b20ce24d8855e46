// Quitting while a remote release waits on a box that answers only after 40 s: the time from
// "Beenden" to the end of the process and the CPU time it uses meanwhile, against a normal quit
// of the same window with nothing running. Each run is the real console (window, poll workers,
// API clients) in a child process of its own, against one stand-in box; the child notes the
// moment and its CPU time when "Beenden" is chosen, the parent the moment the child has ended
// and its total CPU time.

#include "BenchSupport.h"
#include "GuiDriver.h"
#include "LockboxSim.h"
#include "TestSupport.h"

#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "settings/Configurations.h"
#include "ui/lwMessageBox.h"

#include <QApplication>
#include <QFile>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int Runs = 5;

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 processCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The console in this process: logs in to the box, waits until it is online with its lock
// users, then (with `release`) starts a release of the first lock user and chooses "Beenden"
// 300 ms later, or chooses "Beenden" at once. Writes "QUIT <monotonic ns> <cpu ns>".
int child(int argc, char **argv, bool release, int port, const QByteArray &pin) {
    QApplication app(argc, argv);
    LwTest::isolateSettings();
    Configurations::instance().setTrustedCertificate("127.0.0.1", port, pin);
    QSettings &s = Configurations::instance().settings();
    s.setValue("hostLength", 1);
    s.setValue("hosts/host0", QStringLiteral("127.0.0.1:%1").arg(port));
    GuiDriver::answerLogin(LockboxSim::AdminId, LockboxSim::adminPassword());
    lwStudioMainForm window(&app);
    window.show();
    lwTreeWidgetItem *user = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            const QTreeWidgetItem *group =
                GuiDriver::userGroup(window.rows.rowOf(window.connections.first()));
            if (group && group->childCount() > 1)
                user = GuiDriver::row(group->child(1));
            return user != nullptr;
        },
        60000);
    if (!user)
        return 2;
    const auto quit = [&window] {
        std::printf("QUIT %lld %lld\n", static_cast<long long>(monotonicNs()),
                    static_cast<long long>(processCpuNs()));
        std::fflush(stdout);
        window.closeProgram();
    };
    QTimer::singleShot(0, &window, [&] {
        if (!release) {
            quit();
            return;
        }
        lwMessageBox::setNextAnswer(1);
        auto *tree = window.findChild<QTreeWidget *>("mainTree");
        tree->setCurrentItem(user);
        QTimer::singleShot(300, &window, quit);
        window.contextDoKF();
    });
    return app.exec();
}

struct Sample {
    double wallMs = -1;
    double cpuMs = -1;
};

// Runs one child and returns the time from its "QUIT" line to its end and the CPU time it used
// in between.
Sample runChild(const char *self, bool release, int port, const QByteArray &pin) {
    int out[2];
    if (pipe(out) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const QByteArray portText = QByteArray::number(port);
        execl(self, self, "--child", release ? "release" : "idle", portText.constData(),
              pin.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    QByteArray output;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, n);
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const qint64 endedNs = monotonicNs();
    const qsizetype at = output.indexOf("QUIT ");
    if (at < 0)
        return {};
    const QList<QByteArray> fields = output.mid(at).split('\n').first().split(' ');
    const qint64 quitNs = fields.value(1).toLongLong();
    const qint64 cpuAtQuitNs = fields.value(2).toLongLong();
    const qint64 cpuNs = (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000000 +
                         (qint64(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000;
    return {double(endedNs - quitNs) / 1e6, double(cpuNs - cpuAtQuitNs) / 1e6};
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return child(1, argv, std::strcmp(argv[2], "release") == 0, std::atoi(argv[3]), argv[4]);

    QCoreApplication app(argc, argv);
    LockboxSim sim;
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    if (!sim.start(options)) {
        std::fprintf(stderr, "lockbox-sim: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    // The release is answered only after 40 s; everything else at once.
    sim.setFault(QStringLiteral("slow"), QStringLiteral("40000"), 4);
    const QByteArray pin = LockboxSim::certificateSha256().toHex();
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    std::vector<double> releaseWall, releaseCpu, idleWall, idleCpu;
    for (int run = 0; run < Runs; ++run) {
        const Sample busy = runChild(self.constData(), true, sim.tlsPort(), pin);
        const Sample idle = runChild(self.constData(), false, sim.tlsPort(), pin);
        if (busy.wallMs < 0 || idle.wallMs < 0) {
            std::fprintf(stderr, "a child did not reach \"Beenden\"\n");
            return 1;
        }
        releaseWall.push_back(busy.wallMs);
        releaseCpu.push_back(busy.cpuMs);
        idleWall.push_back(idle.wallMs);
        idleCpu.push_back(idle.cpuMs);
    }
    const double wall = Bench::quantile(releaseWall, 0.5);
    const double cpu = Bench::quantile(releaseCpu, 0.5);
    const double idleWallMs = Bench::quantile(idleWall, 0.5);
    const double idleCpuMs = Bench::quantile(idleCpu, 0.5);
    Bench::row(QStringLiteral("quit during a release waiting on a silent box: \"Beenden\" to "
                              "process end (median of %1)")
                   .arg(Runs),
               Bench::ms(wall), QStringLiteral("normal quit ") + Bench::ms(idleWallMs),
               Bench::ratio(wall / std::max(idleWallMs, 0.001)), QStringLiteral("≤ 2 s"),
               wall <= 2000);
    Bench::row(QStringLiteral("quit during a release waiting on a silent box: CPU time from "
                              "\"Beenden\" to process end (median of %1)")
                   .arg(Runs),
               Bench::ms(cpu), QStringLiteral("normal quit ") + Bench::ms(idleCpuMs),
               Bench::ratio(cpu / std::max(idleCpuMs, 0.001)), QStringLiteral("≤ 500 ms"),
               cpu <= 500);
    return 0;
}
