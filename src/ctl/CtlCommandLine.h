#pragma once

#include "CtlOptions.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The command line of lockwarden-ctl: `lockwarden-ctl [OPTIONS] COMMAND [ARGS]`, the general
// options anywhere, each command's own options after it, --help for the program and for each
// command. parse() only reads; the caller prints and ends the process.
class CtlCommandLine {
    Q_DECLARE_TR_FUNCTIONS(CtlCommandLine)
public:
    // Exit codes of every command.
    enum ExitCode : int {
        Done = 0, // done, every system online
        NotAllOnline = 1,
        UsageError = 2,
        NoneReached = 3, // refused or unreachable everywhere
        ActionFailed = 4,
    };

    struct Result {
        CtlOptions options;
        // -1: go on and run the command; else end at once with this code, after printing
        // `output` on stdout (help, version) or `error` on stderr.
        int exitCode = -1;
        QString output;
        QString error;
    };

    // `arguments` with the program's name first.
    static Result parse(const QStringList &arguments);

    static QString commandName(CtlOptions::Command command);
    // The exit codes as the help lists them.
    static QString exitCodesText();
};
