#include "CommandLine.h"

#include <QCoreApplication>

CommandLine::CommandLine()
    : m_help(m_parser.addHelpOption()), m_version(m_parser.addVersionOption()) {
    m_parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine", "Lockwarden Studio: Konsole für vernetzte Hochsicherheitsschlösser."));
}

bool CommandLine::needsWindow(const QStringList &arguments) {
    if (!m_parser.parse(arguments))
        return true;
    return !m_parser.isSet(m_help) && !m_parser.isSet(m_version);
}

int CommandLine::runWithoutWindow(const QCoreApplication &app) {
    // Prints the help or the version and ends the process with its status.
    m_parser.process(app);
    return 0;
}

void CommandLine::process(const QCoreApplication &app) {
    m_parser.process(app);
}
