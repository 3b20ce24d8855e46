// The soak run: the console's main window on 50 stand-in lock systems for a given time (10
// minutes unless told otherwise), with polling, flapping and faulted systems, password cycles
// and exports. Prints a report of memory, GUI stalls and what was done; scripts/soak builds and
// runs it and counts an abnormal end as a crash.
//
//     soak_run [--minutes N | --seconds N] [--time-scale X] [--flat-kb-per-min X]
//              [--skip-teardown]   (ends right after the report, for a heap profiler)

#include "SoakRun.h"
#include "TestSupport.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

int usage() {
    std::fprintf(stderr, "usage: soak_run [--minutes N | --seconds N] [--time-scale X] "
                         "[--flat-kb-per-min X] [--skip-teardown]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    SoakRun::Options options;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--skip-teardown")) {
            options.skipTeardown = true;
            continue;
        }
        const bool hasValue = i + 1 < argc;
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
