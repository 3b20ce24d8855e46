/*
 * Sets up one parser with --help, --version, --verify-audit and optional log file arguments, then
 * answers those options in one of two ways. needsWindow() parses the raw arguments before any
 * application object exists. Without a window, runWithoutWindow() handles the options and returns
 * a status. With a window, process() handles them and ends the process. Both paths rely on
 * verifyAudit() to check the files and print the verdict.
 */
#include "CommandLine.h"

#include "audit/AuditLog.h"
#include "audit/AuditVerifier.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

CommandLine::CommandLine()
    : m_help(m_parser.addHelpOption()), m_version(m_parser.addVersionOption()),
      m_verifyAudit(QStringLiteral("verify-audit"),
                    QCoreApplication::translate(
                        "CommandLine", "Prüft die Kette des Konsolenprotokolls in den Dateien "
                                       "(ältere zuerst; ohne Datei: das eigene Protokoll), "
                                       "ohne Fenster. Status 0: unverändert, 1: nicht.")) {
    m_parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Lockwarden Studio: Konsole für vernetzte Hochsicherheitsschlösser."));
    m_parser.addOption(m_verifyAudit);
    m_parser.addPositionalArgument(
        QCoreApplication::translate("CommandLine", "DATEI"),
        QCoreApplication::translate("CommandLine", "Protokolldateien für --verify-audit."),
        QCoreApplication::translate("CommandLine", "[DATEI…]"));
}

bool CommandLine::needsWindow(const QStringList &arguments) {
    // A parse failure counts as needing the window, so the windowed application's process() can
    // accept Qt's own options or print the error and exit.
    if (!m_parser.parse(arguments))
        return true;
    return !m_parser.isSet(m_help) && !m_parser.isSet(m_version) && !m_parser.isSet(m_verifyAudit);
}

int CommandLine::runWithoutWindow(const QCoreApplication &app) {
    // Prints the help or the version and ends the process with its status.
    m_parser.process(app);
    if (m_parser.isSet(m_verifyAudit))
        return verifyAudit(m_parser.positionalArguments());
    return 0;
}

void CommandLine::process(const QCoreApplication &app) {
    // Help, version and parse errors print and end the process inside this call, so only
    // --verify-audit or a normal start get past it.
    m_parser.process(app);
    // Asked together with Qt's own options (-platform …): answered here, as the parser answers
    // --version, and the console does not start.
    if (m_parser.isSet(m_verifyAudit))
        std::exit(verifyAudit(m_parser.positionalArguments()));
}

int CommandLine::verifyAudit(const QStringList &files) {
    // No file arguments means the default directory's own chain files are checked.
    const QStringList chain =
        files.isEmpty() ? AuditLog::chainFiles(AuditLog::defaultDirectory()) : files;
    const AuditVerdict verdict = AuditVerifier::verify(chain);
    std::fputs(qPrintable(AuditVerifier::report(verdict) + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
    return verdict.intact() ? 0 : 1;
}
