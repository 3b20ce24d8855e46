// The soak run: the console's main window on 50 stand-in lock systems for a given time (10
// minutes unless told otherwise), with polling, flapping and faulted systems, password cycles
// and exports. Prints a report of memory, GUI stalls and what was done; scripts/soak builds and
// runs it and counts an abnormal end as a crash.
//
//     soak_run [--minutes N | --seconds N] [--time-scale X] [--flat-kb-per-min X]
//              [--skip-teardown]   (ends right after the report, for a heap profiler)
//              [--samples FILE]    (every memory sample as CSV, written as it is taken)
//              [--no-rereads] [--no-pages] [--no-reloads] [--no-passwords] [--no-exports]
//              [--no-flapping] [--no-kills] [--no-faulted]
//                                  (activities and faults switched off, to bisect a growth)

#include "SoakRun.h"
#include "TestSupport.h"
#include "util/HeapPolicy.h"
#include "util/ProcessGuards.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

int usage() {
    std::fprintf(stderr, "usage: soak_run [--minutes N | --seconds N] [--time-scale X] "
                         "[--flat-kb-per-min X] [--skip-teardown] [--samples FILE] "
                         "[--no-rereads] [--no-pages] "
                         "[--no-reloads] [--no-passwords] [--no-exports] [--no-flapping] "
                         "[--no-kills] [--no-faulted]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    // The console's own process settings, as its main() makes them before any thread starts:
    // memory is measured as the console holds it.
    ProcessGuards::apply();
    HeapPolicy::apply();
    SoakRun::Options options;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--skip-teardown")) {
            options.skipTeardown = true;
            continue;
        }
        const struct {
            const char *name;
            bool *flag;
        } switches[] = {{"--no-rereads", &options.rereads}, {"--no-pages", &options.pages},
                        {"--no-reloads", &options.reloads}, {"--no-passwords", &options.passwords},
                        {"--no-exports", &options.exports}, {"--no-kills", &options.fleet.kills}};
        bool switched = false;
        for (const auto &s : switches) {
            if (!std::strcmp(argv[i], s.name)) {
                *s.flag = false;
                switched = true;
            }
        }
        if (!std::strcmp(argv[i], "--no-flapping")) {
            options.fleet.flapping = 0;
            switched = true;
        } else if (!std::strcmp(argv[i], "--no-faulted")) {
            options.fleet.garbage = options.fleet.slow = options.fleet.loginRefused = 0;
            switched = true;
        }
        if (switched)
            continue;
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--samples") && hasValue) {
            options.samplesFile = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        const double value = hasValue ? std::atof(argv[i + 1]) : 0;
        if (!hasValue || value <= 0)
            return usage();
        if (!std::strcmp(argv[i], "--minutes"))
            options.seconds = value * 60;
        else if (!std::strcmp(argv[i], "--seconds"))
            options.seconds = value;
        else if (!std::strcmp(argv[i], "--time-scale"))
            options.timeScale = value;
        else if (!std::strcmp(argv[i], "--flat-kb-per-min"))
            options.flatKbPerMin = value;
        else
            return usage();
        ++i;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("LW_SIM_DIR"))
        qputenv("LW_SIM_DIR", LW_SOAK_SIM_DIR);

    QApplication app(argc, argv);
    // The console's settings live in a private directory for the run.
    LwTest::isolateSettings();
    SoakRun run(options);
    return run.run();
}
