#include "app/CommandLine.h"
#include "lwVersion.h"
#include "settings/Configurations.h"
#include "settings/Language.h"
#include "ui/lwStudioMainForm.h"
#include "util/HeapPolicy.h"
#include "util/ProcessGuards.h"
#include "util/Utils.h"

#include <QApplication>
#include <QLocale>

namespace {

void installLanguage(QCoreApplication &app) {
    Language::install(app,
                      Language::choose(Configurations::instance().language(), QLocale::system()));
}

} // namespace

int main(int argc, char *argv[]) {
    ProcessGuards::apply(); // first, before any secret exists
    HeapPolicy::apply();    // before any other thread starts
    QCoreApplication::setApplicationVersion(QString::fromLatin1(LW_VERSION_TEXT));
    // The per-user data location (the audit trail) is named after the program, whatever the
    // name it was started under.
    QCoreApplication::setApplicationName(QStringLiteral("lockwarden-studio"));
    // The desktop entry's name: desktops link the console's windows to lockwarden-studio.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("lockwarden-studio"));

    // Its texts are read when it is built: the one that answers is built once the language is
    // installed.
    const bool needsWindow = CommandLine().needsWindow(Utils::arguments(argc, argv));
    if (!needsWindow) {
        QCoreApplication app(argc, argv);
        installLanguage(app);
        CommandLine commandLine;
        return commandLine.runWithoutWindow(app);
    }

    QApplication app(argc, argv);
    // Every text of the window is translated when it is built: the language comes first.
    installLanguage(app);
    CommandLine commandLine;
    commandLine.process(app);
    lwStudioMainForm window(&app);
    if (window.startupCancelled())
        return 0;
    window.show();
    return app.exec();
}
