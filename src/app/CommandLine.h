#pragma once

#include <QCommandLineParser>
#include <QStringList>

class QCoreApplication;

// The console's command line. --help, --version and --verify-audit are answered without a
// window (and without a display); every other start opens the console. An option that needs
// no window either is added in the constructor, counted in needsWindow() and carried out in
// runWithoutWindow().
class CommandLine {
public:
    CommandLine();

    // Decides from the raw arguments (program name first), before any application object
    // exists, whether the console window is needed. Options the parser does not know, such as
    // Qt's own -platform, leave the decision to the window's application object.
    bool needsWindow(const QStringList &arguments);

    // Without a window: prints the help, the version or the audit trail's verdict (or the
    // error) and returns the exit status.
    int runWithoutWindow(const QCoreApplication &app);

    // With the window's application object: the same options and errors are printed and end
    // the process; returns when the console is to start.
    void process(const QCoreApplication &app);

    // --verify-audit: checks the chain of the files, oldest first (none: the console's own
    // trail), prints "OK: N entries" or the first broken line; 0 when intact, else 1.
    static int verifyAudit(const QStringList &files);

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_verifyAudit;
};
