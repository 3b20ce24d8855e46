/*
 * Turns the lockwarden-ctl arguments into CtlOptions, or into an exit code with text to print. A
 * first, lenient QCommandLineParser knows every option of every command, so it can find the
 * command word even when options come before it. A second parser then gets only the general
 * options and those of that command, and describe() gives it the matching help. parse() then
 * checks each value and the positional arguments of the command. The `commands` table is used for
 * name lookup in both directions and for the help listing.
 */
#include "CtlCommandLine.h"

#include "locks/LockFleet.h"
#include "lwVersion.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <array>
#include <limits>

namespace {

// The upper bound for --timeout: one day, 86400 seconds.
constexpr int maxTimeoutSeconds = 24 * 60 * 60;

// Links a Command value to the word typed on the command line.
struct CommandInfo {
    CtlOptions::Command command;
    const char *name;
};

// The order of this table is the order of the commands in the program's help.
constexpr std::array<CommandInfo, 8> commands{{
    {CtlOptions::Status, "status"},
    {CtlOptions::Export, "export"},
    {CtlOptions::Report, "report"},
    {CtlOptions::Snapshot, "snapshot"},
    {CtlOptions::Plan, "plan"},
    {CtlOptions::Apply, "apply"},
    {CtlOptions::VerifyAudit, "verify-audit"},
    {CtlOptions::ReviewStatus, "review-status"},
}};

// An exact, case-sensitive match. The pointer points into the static table, so it stays valid for
// the whole run.
const CommandInfo *commandNamed(const QString &name) {
    for (const CommandInfo &info : commands) {
        if (name == QLatin1String(info.name))
            return &info;
    }
    return nullptr;
}

// The one-line summary that the program's help shows next to each command, which is also the
// description in the command's own help.
QString commandSummary(CtlOptions::Command command) {
    switch (command) {
    case CtlOptions::Status:
        return CtlCommandLine::tr("Zustand jedes Schlosses der Liste (--json für Skripte).");
    case CtlOptions::Export:
        return CtlCommandLine::tr(
            "Einstellungen und Schlossbenutzer aller erreichbaren Schlösser als PDF, HTML oder "
            "CSV, wie die Konsole sie exportiert.");
    case CtlOptions::Report:
        return CtlCommandLine::tr("Der Berechtigungsbericht der Schlösser als CSV.");
    case CtlOptions::Snapshot:
        return CtlCommandLine::tr("Die Schlösser, wie sie sind, als Soll-Zustand-Datei.");
    case CtlOptions::Plan:
        return CtlCommandLine::tr("Was die Soll-Zustand-Datei auf den Schlössern ändern würde "
                                  "(schreibt nichts; --json für Skripte).");
    case CtlOptions::Apply:
        return CtlCommandLine::tr("Übernimmt die Soll-Zustand-Datei auf den Schlössern, mit "
                                  "einem Ergebnis je Änderung (--json für Skripte).");
    case CtlOptions::VerifyAudit:
        return CtlCommandLine::tr(
            "Prüft die Kette des Konsolenprotokolls (ohne Datei: das eigene Protokoll).");
    case CtlOptions::ReviewStatus:
        return CtlCommandLine::tr("Welche Schlösser der Liste eine Berechtigungsprüfung brauchen "
                                  "(Status 1, wenn eines fällig ist; --json für Skripte).");
    }
    return QString();
}

// The options every command takes.
struct GeneralOptions {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            CtlCommandLine::tr("Zeigt diese Hilfe.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               CtlCommandLine::tr("Zeigt die Version.")};
    QCommandLineOption list{QStringLiteral("list"),
                            CtlCommandLine::tr("Schlossliste aus DATEI statt der Liste der "
                                               "Konsole."),
                            CtlCommandLine::tr("DATEI")};
    QCommandLineOption config{
        QStringLiteral("config"),
        CtlCommandLine::tr("Einstellungen aus VERZEICHNIS statt aus denen der Konsole."),
        CtlCommandLine::tr("VERZEICHNIS")};
    QCommandLineOption user{QStringLiteral("user"),
                            CtlCommandLine::tr("Benutzernummer der Anmeldung (ohne: die letzte "
                                               "der Konsole)."),
                            CtlCommandLine::tr("NUMMER")};
    QCommandLineOption passwordFile{
        QStringLiteral("password-file"),
        CtlCommandLine::tr("Passwort aus der ersten Zeile von DATEI (nur für den Besitzer "
                           "lesbar). Ohne: aus der Standardeingabe, wenn sie kein Terminal ist, "
                           "sonst wird es ohne Echo abgefragt."),
        CtlCommandLine::tr("DATEI")};
    // The default is taken from CtlOptions::defaultJobs, so the help shows the value that is used
    // when the option is left out.
    QCommandLineOption jobs{
        QStringLiteral("jobs"),
        CtlCommandLine::tr("So viele Schlösser werden gleichzeitig gelesen (Vorgabe: %1).")
            .arg(CtlOptions::defaultJobs),
        CtlCommandLine::tr("N")};
    QCommandLineOption timeout{
        QStringLiteral("timeout"),
        CtlCommandLine::tr("So viele Sekunden wird höchstens auf die Schlösser gewartet "
                           "(Vorgabe: %1).")
            .arg(CtlOptions::defaultTimeoutSeconds),
        CtlCommandLine::tr("SEKUNDEN")};
    // The value name "de|en" is not translated. The help shows it as it stands.
    QCommandLineOption language{QStringLiteral("lang"),
                                CtlCommandLine::tr("Sprache der Ausgaben: de oder en."),
                                QStringLiteral("de|en")};

    // The same set is added to both the lenient scan and the real parser.
    void addTo(QCommandLineParser &parser) const {
        parser.addOptions(
            {help, version, list, config, user, passwordFile, jobs, timeout, language});
    }
};

// Options that only some commands take. parse() adds each one to the real parser only for those
// commands, so, for example, --json with report is an unknown option.
struct CommandOptions {
    QCommandLineOption approver{
        QStringLiteral("approver"),
        CtlCommandLine::tr("Benutzernummer der zweiten Person (Vier-Augen-Prinzip)."),
        CtlCommandLine::tr("NUMMER")};
    QCommandLineOption approverPasswordFile{
        QStringLiteral("approver-password-file"),
        CtlCommandLine::tr("Passwort der zweiten Person aus der ersten Zeile von DATEI (nur für "
                           "den Besitzer lesbar)."),
        CtlCommandLine::tr("DATEI")};
    QCommandLineOption json{QStringLiteral("json"),
                            CtlCommandLine::tr("Ausgabe als JSON statt als Tabelle.")};
    QCommandLineOption format{QStringLiteral("format"),
                              CtlCommandLine::tr("Format der Datei: pdf, html oder csv."),
                              QStringLiteral("pdf|html|csv")};
};

// Each usage error ends with a pointer to --help.
QString usageError(const QString &message) {
    return QStringLiteral("lockwarden-ctl: %1\n%2")
        .arg(message, CtlCommandLine::tr("Hilfe: lockwarden-ctl --help"));
}

// A whole number from `low` to `high`; nothing otherwise.
std::optional<qint64> number(const QString &text, qint64 low, qint64 high) {
    // With ok false, empty text, non-digits and values too large for qint64 are all rejected. The
    // range check then rejects, for example, "0" when `low` is 1.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

// With no command, this builds the program's help with every command. With one, it builds that
// command's help and its positional arguments.
void describe(QCommandLineParser &parser, const CommandInfo *command) {
    if (!command) {
        QStringList lines{CtlCommandLine::tr("Die Schlösser der Konsole von der Kommandozeile."),
                          QString(), CtlCommandLine::tr("Befehle:")};
        for (const CommandInfo &info : commands) {
            // A width of -13 pads the name on the right to 13 characters, so the summaries line
            // up. "status" gets seven spaces, and "review-status" fills the width exactly.
            lines << QStringLiteral("  %1  %2")
                         .arg(QLatin1String(info.name), -13)
                         .arg(commandSummary(info.command));
        }
        lines << QString() << CtlCommandLine::exitCodesText();
        parser.setApplicationDescription(lines.join(QLatin1Char('\n')));
        parser.addPositionalArgument(CtlCommandLine::tr("BEFEHL"),
                                     CtlCommandLine::tr("status, export, report, snapshot, plan, "
                                                        "apply, verify-audit oder review-status"),
                                     CtlCommandLine::tr("BEFEHL [ARGUMENTE]"));
        return;
    }
    parser.setApplicationDescription(commandSummary(command->command) + QLatin1String("\n\n") +
                                     CtlCommandLine::exitCodesText());
    // The command word is listed as the first positional argument, so the command's help shows it
    // in its syntax.
    parser.addPositionalArgument(QLatin1String(command->name), CtlCommandLine::tr("der Befehl"),
                                 QLatin1String(command->name));
    switch (command->command) {
    case CtlOptions::Export:
    case CtlOptions::Report:
    case CtlOptions::Snapshot:
        parser.addPositionalArgument(CtlCommandLine::tr("DATEI"),
                                     CtlCommandLine::tr("Die Datei, die geschrieben wird."));
        break;
    case CtlOptions::Plan:
    case CtlOptions::Apply:
        parser.addPositionalArgument(CtlCommandLine::tr("DATEI"),
                                     CtlCommandLine::tr("Die Soll-Zustand-Datei."));
        break;
    // The syntax "[DATEI…]" shows that any number of files may follow, including none.
    case CtlOptions::VerifyAudit:
        parser.addPositionalArgument(CtlCommandLine::tr("DATEI"),
                                     CtlCommandLine::tr("Protokolldateien, ältere zuerst."),
                                     CtlCommandLine::tr("[DATEI…]"));
        break;
    case CtlOptions::Status:
    case CtlOptions::ReviewStatus:
        break;
    }
}

} // namespace

QString CtlCommandLine::commandName(CtlOptions::Command command) {
    for (const CommandInfo &info : commands) {
        if (info.command == command)
            return QLatin1String(info.name);
    }
    return QString();
}

QString CtlCommandLine::exitCodesText() {
    return tr("Status:\n"
              "  0  erledigt, alle Schlösser online\n"
              "  1  erledigt, aber nicht alle Schlösser online (plan: Abweichungen gefunden;\n"
              "     verify-audit: Kette verändert; review-status: Prüfung fällig)\n"
              "  2  Fehler in Aufruf oder Eingabe\n"
              "  3  Anmeldung überall abgelehnt oder kein Schloss erreichbar\n"
              "  4  eine Aktion ist auf einem Schloss fehlgeschlagen");
}

CtlCommandLine::Result CtlCommandLine::parse(const QStringList &arguments) {
    Result result;
    const GeneralOptions general;
    const CommandOptions own;

    // First pass: every option any command knows, to find the command.
    QCommandLineParser scan;
    general.addTo(scan);
    scan.addOptions({own.json, own.format, own.approver, own.approverPasswordFile});
    // Only the positional words of this scan are used. Its errors are ignored, because the real
    // parser reports them.
    scan.parse(arguments);
    const QStringList words = scan.positionalArguments();
    // The first positional word is the command. General options may come before it, because the
    // scan knows them all.
    const CommandInfo *command = words.isEmpty() ? nullptr : commandNamed(words.first());

    QCommandLineParser parser;
    // A single-dash word such as "-list" is read as a long option, not as a group of one-letter
    // options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    general.addTo(parser);
    // --json is offered only to the commands that have JSON output.
    if (command &&
        (command->command == CtlOptions::Status || command->command == CtlOptions::Plan ||
         command->command == CtlOptions::Apply || command->command == CtlOptions::ReviewStatus))
        parser.addOption(own.json);
    if (command && command->command == CtlOptions::Export)
        parser.addOption(own.format);
    if (command && command->command == CtlOptions::Apply)
        parser.addOptions({own.approver, own.approverPasswordFile});
    describe(parser, command);

    // A failed parse is reported only after --version and --help have been answered.
    const bool parsed = parser.parse(arguments);
    // Read before anything is answered: the help is given in this language too.
    result.options.language = parser.value(general.language);
    // --version is answered before --help when both are given.
    if (parser.isSet(general.version)) {
        result.exitCode = Done;
        result.output = QStringLiteral("lockwarden-ctl %1\n").arg(QLatin1String(LW_VERSION_TEXT));
        return result;
    }
    if (parser.isSet(general.help)) {
        result.exitCode = Done;
        result.output = parser.helpText();
        return result;
    }
    // Fills in the usage error and returns a copy of the result. Each check returns it, so parsing
    // stops at the first error.
    const auto fail = [&result](const QString &message) {
        result.exitCode = UsageError;
        result.error = usageError(message);
        return result;
    };
    if (!parsed)
        return fail(parser.errorText());
    // If no command word was found, the input is a usage error.
    if (words.isEmpty())
        return fail(tr("Kein Befehl angegeben."));
    if (!command)
        return fail(tr("Unbekannter Befehl \"%1\".").arg(words.first()));

    CtlOptions &options = result.options;
    options.command = command->command;
    // The command word is dropped, so `rest` holds only the command's own arguments.
    const QStringList rest = parser.positionalArguments().mid(1);
    switch (options.command) {
    case CtlOptions::Status:
    case CtlOptions::ReviewStatus:
        options.json = parser.isSet(own.json);
        if (!rest.isEmpty())
            return fail(tr("%1 erwartet keine Argumente: \"%2\".")
                            .arg(QLatin1String(command->name), rest.first()));
        break;
    // After the format check, export falls through the steps of apply and plan to the check for
    // exactly one file.
    case CtlOptions::Export:
        options.format = parser.value(own.format);
        if (!parser.isSet(own.format))
            return fail(tr("export braucht --format pdf, html oder csv."));
        // The format must match exactly, so "PDF" is rejected.
        if (options.format != QLatin1String("pdf") && options.format != QLatin1String("html") &&
            options.format != QLatin1String("csv"))
            return fail(
                tr("--format: \"%1\" ist kein Format (pdf, html oder csv).").arg(options.format));
        Q_FALLTHROUGH();
    case CtlOptions::Apply:
        if (parser.isSet(own.approver)) {
            const auto approver =
                number(parser.value(own.approver), 1, std::numeric_limits<qint64>::max());
            if (!approver)
                return fail(tr("--approver: \"%1\" ist keine Benutzernummer.")
                                .arg(parser.value(own.approver)));
            options.approver = *approver;
        }
        // Left empty when not given. approve() treats an empty value as missing.
        options.approverPasswordFile = parser.value(own.approverPasswordFile);
        Q_FALLTHROUGH();
    case CtlOptions::Plan:
        options.json = parser.isSet(own.json);
        Q_FALLTHROUGH();
    case CtlOptions::Report:
    case CtlOptions::Snapshot:
        // Exactly one non-empty argument: "apply a b" and "apply ''" both fail.
        if (rest.size() != 1 || rest.first().isEmpty())
            return fail(tr("%1 erwartet genau eine DATEI.").arg(QLatin1String(command->name)));
        options.file = rest.first();
        break;
    // verify-audit takes zero or more files, and the list is passed on as it is.
    case CtlOptions::VerifyAudit:
        options.files = rest;
        break;
    }

    // An empty value means the option was not given. CtlCommands then uses the console's own list,
    // settings or password input.
    options.listFile = parser.value(general.list);
    options.configDir = parser.value(general.config);
    options.passwordFile = parser.value(general.passwordFile);
    if (parser.isSet(general.user)) {
        const auto user = number(parser.value(general.user), 1, std::numeric_limits<qint64>::max());
        if (!user)
            return fail(
                tr("--user: \"%1\" ist keine Benutzernummer.").arg(parser.value(general.user)));
        options.user = *user;
    }
    if (parser.isSet(general.jobs)) {
        // The number is capped at LockFleet::maxJobs and then stored as an int.
        const auto jobs = number(parser.value(general.jobs), 1, LockFleet::maxJobs);
        if (!jobs)
            return fail(tr("--jobs: \"%1\" ist keine Zahl von 1 bis %2.")
                            .arg(parser.value(general.jobs))
                            .arg(LockFleet::maxJobs));
        options.jobs = int(*jobs);
    }
    if (parser.isSet(general.timeout)) {
        // The accepted range is 1 to 86400 seconds.
        const auto seconds = number(parser.value(general.timeout), 1, maxTimeoutSeconds);
        if (!seconds)
            return fail(tr("--timeout: \"%1\" ist keine Zahl von 1 bis %2.")
                            .arg(parser.value(general.timeout))
                            .arg(maxTimeoutSeconds));
        options.timeoutSeconds = int(*seconds);
    }
    // The language was stored at the start without a check. It is checked only here, so --help
    // with a bad --lang still prints help.
    if (parser.isSet(general.language)) {
        if (options.language != QLatin1String("de") && options.language != QLatin1String("en"))
            return fail(tr("--lang: \"%1\" ist keine Sprache (de oder en).").arg(options.language));
    }
    return result;
}
