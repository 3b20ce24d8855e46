#include "CtlCommandLine.h"
#include "CtlCommands.h"
#include "SignalQuit.h"
#include "audit/AuditLog.h"
#include "lwVersion.h"
#include "settings/Configurations.h"
#include "settings/Language.h"
#include "util/HeapPolicy.h"
#include "util/ProcessGuards.h"
#include "util/Utils.h"
#include "util/Wait.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QSettings>

#include <cstdio>
#include <memory>

namespace {

void print(FILE *stream, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char *argv[]) {
    ProcessGuards::apply(); // first, before any secret exists
    HeapPolicy::apply();    // before any other thread starts
    // The console's settings and audit trail: the same names as the console's.
    QCoreApplication::setApplicationName(QStringLiteral("lockwarden-studio"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(LW_VERSION_TEXT));

    // A first reading, before any application object, for what decides how to start: the
    // settings location, the language, and whether a PDF is painted.
    const QStringList arguments = Utils::arguments(argc, argv);
    const CtlCommandLine::Result first = CtlCommandLine::parse(arguments);
    const CtlOptions &early = first.options;
    if (!early.configDir.isEmpty()) {
        if (!QDir(early.configDir).exists()) {
            print(stderr, QStringLiteral("lockwarden-ctl: --config: %1").arg(early.configDir));
            return CtlCommandLine::UsageError;
        }
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, early.configDir);
    }

    // Painting a PDF needs fonts, which need a GUI application object: on the offscreen
    // platform, so that no display is ever needed. Every other command does without.
    std::unique_ptr<QCoreApplication> app;
    if (first.exitCode < 0 && early.paints()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    const QString language =
        early.language.isEmpty()
            ? Language::choose(Configurations::instance().language(), QLocale::system())
            : early.language;
    Language::install(*app, language);

    // Read again with the texts in their language.
    const CtlCommandLine::Result parsed = CtlCommandLine::parse(arguments);
    if (parsed.exitCode >= 0) {
        if (!parsed.output.isEmpty())
            print(stdout, parsed.output);
        if (!parsed.error.isEmpty())
            print(stderr, parsed.error);
        return parsed.exitCode;
    }

    AuditLog::instance().setOrigin(QStringLiteral("lockwarden-ctl"));
    SignalQuit signalQuit;
    int code = 0;
    {
        CtlCommands commands(parsed.options);
        code = commands.run();
    }
    // Leaves no request behind: every wait ends at once from here on.
    Wait::beginQuit();
    return code;
}
