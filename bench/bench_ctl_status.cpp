// lockwarden-ctl status over a large fleet: 2,000 lock systems with 200 lock users each on one
// stand-in process (HTTPS, pinned). The figure is the time from starting `lockwarden-ctl status
// --json` until it has printed every system online, and its peak resident memory; the
// reference, in the same run, is the console's own fill of the same fleet (the real main
// window, offscreen, the fleet as its stored lock list) until every row shows "Online" with its
// lock users, and its peak resident memory. Without a window and tree rows the command line
// should need clearly less of both.

#include "BenchSupport.h"
#include "GuiDriver.h"
#include "LockboxSim.h"
#include "TestSupport.h"
#include "locks/LockFleet.h"
#include "settings/Configurations.h"
#include "ui/lwStudioMainForm.h"
#include "ui/lwTreeWidgetItem.h"
#include "util/HeapPolicy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr int Systems = 2000;
constexpr int Members = 200;
constexpr qint64 LimitMs = 20 * 60 * 1000;

struct Run {
    double ms = 0;
    qint64 peakKb = 0;
    bool complete = false;
};

// Runs lockwarden-ctl with `arguments`, the password on its standard input and its standard
// output into `outFile`; its wall time and peak resident memory from the kernel's accounting.
Run runCtl(const QStringList &arguments, const QString &outFile) {
    Run run;
    int input[2];
    if (pipe(input) != 0)
        return run;
    std::vector<QByteArray> args{QByteArrayLiteral(LW_CTL_PATH)};
    for (const QString &a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray out = QFile::encodeName(outFile);
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child == 0) {
        dup2(input[0], STDIN_FILENO);
        const int fd = open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDOUT_FILENO);
        close(input[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(input[0]);
    const QByteArray password = LockboxSim::adminPassword().toUtf8() + '\n';
    [[maybe_unused]] const ssize_t written =
        write(input[1], password.constData(), size_t(password.size()));
    close(input[1]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child)
        return run;
    run.ms = Bench::msSince(clock);
    run.peakKb = usage.ru_maxrss;
    run.complete = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The console's fill, in this process: peak resident memory of the whole process from the
// window's start (the counter starts again from the present size).
Run runConsole(const std::vector<int> &activeUsers) {
    Run run;
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<lwStudioMainForm> window =
        GuiDriver::openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    if (!window)
        return run;
    int filled = 0;
    QTimer tick;
    QEventLoop loop;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (window->fleet->waitingToBeAdded() == 0 && window->connections.size() == Systems) {
            while (filled < Systems &&
                   GuiDriver::rowFilled(window->rows.rowOf(window->connections[filled]),
                                        activeUsers[size_t(filled)]))
                ++filled;
        }
        if (filled == Systems || clock.elapsed() > LimitMs)
            loop.quit();
    });
    tick.start(20);
    loop.exec();
    run.ms = Bench::msSince(clock);
    run.peakKb = Bench::processStatus("VmHWM");
    run.complete = filled == Systems;
    window.reset();
    return run;
}

} // namespace

int main(int argc, char *argv[]) {
    HeapPolicy::apply(); // the console's heap, as its main() sets it
    const QString settingsDir = LwTest::isolateSettings();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    LockboxSim sim;
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.boxes = Systems;
    options.arguments = {QStringLiteral("--members"), QString::number(Members)};
    if (!sim.start(options)) {
        std::fprintf(stderr, "lockbox-sim: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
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
    Configurations::instance().setLastLoginId(LockboxSim::AdminId);
    Configurations::instance().settings().sync();

    const QString outFile = settingsDir + QStringLiteral("/status.json");
    const Run ctl =
        runCtl({QStringLiteral("--config"), settingsDir, QStringLiteral("--timeout"),
                QStringLiteral("1200"), QStringLiteral("status"), QStringLiteral("--json")},
               outFile);
    int online = 0;
    QFile out(outFile);
    if (out.open(QIODevice::ReadOnly)) {
        const QJsonArray systems =
            QJsonDocument::fromJson(out.readAll()).object().value("systems").toArray();
        for (qsizetype i = 0; i < systems.size() && i < Systems; ++i) {
            const QJsonObject o = systems[i].toObject();
            online += o.value("state").toString() == QLatin1String("online") &&
                              o.value("lockUsers").toInt() == activeUsers[size_t(i)]
                          ? 1
                          : 0;
        }
    }
    std::fprintf(stderr, "lockwarden-ctl: %.0f ms, %lld kB peak, %d of %d online\n", ctl.ms,
                 static_cast<long long>(ctl.peakKb), online, Systems);
    const Run console = runConsole(activeUsers);
    std::fprintf(stderr, "console: %.0f ms, %lld kB peak, complete %d\n", console.ms,
                 static_cast<long long>(console.peakKb), int(console.complete));

    const bool valid = ctl.complete && online == Systems && console.complete;
    const double timeRatio = console.ms > 0 ? ctl.ms / console.ms : 0;
    const double memoryRatio = console.peakKb > 0 ? double(ctl.peakKb) / console.peakKb : 0;
    Bench::row(QStringLiteral("lockwarden-ctl status, 2,000 systems × 200 lock users: time"),
               Bench::ms(ctl.ms), Bench::ms(console.ms) + QStringLiteral(" (console's fill)"),
               Bench::ratio(timeRatio), QStringLiteral("≤ 0.8 ×"), valid && timeRatio <= 0.8);
    Bench::row(QStringLiteral("lockwarden-ctl status, 2,000 systems × 200 lock users: peak "
                              "memory"),
               QStringLiteral("%1 MB").arg(ctl.peakKb / 1024),
               QStringLiteral("%1 MB (console's fill)").arg(console.peakKb / 1024),
               Bench::ratio(memoryRatio), QStringLiteral("≤ 0.5 ×"), valid && memoryRatio <= 0.5);
    return valid ? 0 : 1;
}
