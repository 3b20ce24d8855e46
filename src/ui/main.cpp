#include "app/CommandLine.h"
#include "lwVersion.h"
#include "ui/lwStudioMainForm.h"

#include <QApplication>

#include <sys/resource.h>

namespace {

// No core dumps: a core file of the console would hold the administrator's password and the
// lock systems' sessions. Done first, before any secret exists.
void disableCoreDumps() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

QStringList argumentList(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

int main(int argc, char *argv[]) {
    disableCoreDumps();
    QCoreApplication::setApplicationVersion(QString::fromLatin1(LW_VERSION_TEXT));
    // The per-user data location (the audit trail) is named after the program, whatever the
    // name it was started under.
    QCoreApplication::setApplicationName(QStringLiteral("lockwarden-studio"));
    // The desktop entry's name: desktops link the console's windows to lockwarden-studio.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("lockwarden-studio"));

    CommandLine commandLine;
    if (!commandLine.needsWindow(argumentList(argc, argv))) {
        QCoreApplication app(argc, argv);
        return commandLine.runWithoutWindow(app);
    }

    QApplication app(argc, argv);
    commandLine.process(app);
    lwStudioMainForm window(&app);
    if (window.startupCancelled())
        return 0;
    window.show();
    return app.exec();
}
