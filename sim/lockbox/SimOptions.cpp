/*
 * Turns the command line into a SimOptions value and derives per-box settings and ports from it.
 * parse() reads the options with QCommandLineParser and checks each one with the helpers here. It
 * writes *out only when every check passes; otherwise it returns HelpShown after printing help, or
 * Error with a message. boxSettings() and portFor() are then called with each box index when the
 * boxes are built.
 */
#include "SimOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

// Each comma-separated part is trimmed and must be a number from 0 to 65535; an empty part, such
// as the one after "8000,", fails the whole list.
bool parsePortList(const QString &text, QList<int> *out) {
    out->clear();
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int port = part.trimmed().toInt(&ok);
        if (!ok || port < 0 || port > 65535)
            return false;
        out->append(port);
    }
    return !out->isEmpty();
}

// An unset option keeps the caller's default in *out and succeeds. A set option must parse and lie
// between low and high inclusive.
bool parseInt(const QCommandLineParser &p, const QString &name, int low, int high, int *out,
              QString *error) {
    if (!p.isSet(name))
        return true;
    bool ok = false;
    const int v = p.value(name).toInt(&ok);
    if (!ok || v < low || v > high) {
        *error = QStringLiteral("--%1 must be a number from %2 to %3").arg(name).arg(low).arg(high);
        return false;
    }
    *out = v;
    return true;
}

} // namespace

SimOptions::ParseResult SimOptions::parse(const QStringList &arguments, SimOptions *out,
                                          QString *error) {
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "lockbox-sim: a test double standing in for the network box of a lock system.\n"
        "It serves the lock API (/lockwarden2.api), the box's SQL interface on an SQLite member\n"
        "database, its web pages and simulated faults, for tests, benchmarks and the demo.\n"
        "It listens on 127.0.0.1 by default; it is not a real lock system and has no security\n"
        "worth the name. On start it prints one line per box and then \"ready\".\n"
        "Control (loopback peers only): GET /lwsim/fault?mode=M&arg=A&cmd=N, /lwsim/requests,\n"
        "/lwsim/config?apiVersion=V&dualControl=0|1&onlySsl=0|1&serverName=S,\n"
        "/lwsim/record?offset=N&bytes=HEX, /lwsim/exec?query=SQL, /lwsim/expire-sessions."));
    p.addHelpOption();
    const QList<QCommandLineOption> options{
        {"listen", "Address to listen on (default 127.0.0.1).", "ADDR"},
        {"port",
         "Plain HTTP port of box 0 (box i uses port + i; 0 picks free ports), or a comma "
         "list with one port per box. Plain HTTP is on unless only --tls-port is given.",
         "N"},
        {"tls-port", "HTTPS port of box 0 (or 0, or a comma list), as with --port.", "N"},
        {"cert", "PEM certificate for HTTPS (default: certs/cert.pem beside the program).", "FILE"},
        {"key", "PEM private key for HTTPS (default: certs/key.pem beside the program).", "FILE"},
        {"boxes", "Number of boxes served by this process (default 1).", "N"},
        {"server-name", "Server name of box 0; box i > 0 gets the suffix \"-i\".", "NAME"},
        {"admin-id", "User number (PERSNUMBER) of the administrator (default 4711).", "N"},
        {"admin-password", "Administrator password (default Tresor-2024).", "PW"},
        {"locks", "Number of locks on the controller, 1 to 3 (default 3).", "N"},
        {"api-version", "API version in the hardware-code reply (default 2.4).", "V"},
        {"members", "Members seeded into a new database, at least 2 (default 40).", "N"},
        {"seed", "Seed of the generated sample data (default 1).", "N"},
        {"db",
         "SQLite database file of box 0 (default in memory); box i > 0 uses FILE.i. "
         "An existing file is used as it is.",
         "FILE"},
        {"dual-control", "Report an active dual-control configuration."},
        {"only-ssl", "Report that the box accepts only encrypted connections."},
        {"page-size", "Rows per GETROWS page (default 100).", "N"},
        {"fault",
         "Simulated fault: slow=MS, no-reply, drop, garbage, wrong-root, wrong-size, "
         "wrong-crc, short-record, in-use, login-rc=N|none, bad-rows, no-rc, huge=BYTES.",
         "MODE[=ARG]"},
        {"fault-cmd", "Limit the fault to requests with this cmd (0: hardware code).", "N"},
    };
    p.addOptions(options);
    // An unknown option fails before --help is honoured, while stray positional arguments are
    // rejected only after it.
    if (!p.parse(arguments)) {
        *error = p.errorText();
        return Error;
    }
    if (p.isSet("help")) {
        std::fputs(qPrintable(p.helpText()), stdout);
        std::fflush(stdout);
        return HelpShown;
    }
    if (!p.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument '%1'").arg(p.positionalArguments().first());
        return Error;
    }

    SimOptions o;
    if (p.isSet("listen") && !o.listen.setAddress(p.value("listen"))) {
        *error = QStringLiteral("--listen needs an IP address");
        return Error;
    }
    // Plain HTTP is on when --port is given or when --tls-port is not: --tls-port alone serves
    // only HTTPS, and both flags together serve both. Without --port, the default list {0} lets
    // each box pick a free port.
    o.tls = p.isSet("tls-port");
    o.http = p.isSet("port") || !o.tls;
    if (p.isSet("port") && !parsePortList(p.value("port"), &o.ports)) {
        *error = QStringLiteral("--port needs a port number or a comma list of them");
        return Error;
    }
    if (o.tls && !parsePortList(p.value("tls-port"), &o.tlsPorts)) {
        *error = QStringLiteral("--tls-port needs a port number or a comma list of them");
        return Error;
    }
    // The default certificate and key are looked up in certs/ beside the executable, not in the
    // working directory.
    const QString certDir = QCoreApplication::applicationDirPath() + QStringLiteral("/certs/");
    o.certFile = p.isSet("cert") ? p.value("cert") : certDir + QStringLiteral("cert.pem");
    o.keyFile = p.isSet("key") ? p.value("key") : certDir + QStringLiteral("key.pem");

    BoxSettings &b = o.box;
    int seed = 1;
    // The chain stops at the first failing parseInt, which leaves its message in *error.
    if (!parseInt(p, "boxes", 1, 2000, &o.boxes, error) ||
        !parseInt(p, "locks", 1, 3, &b.locks, error) ||
        !parseInt(p, "members", 2, 1000000, &b.members, error) ||
        !parseInt(p, "seed", 0, 2147483647, &seed, error) ||
        !parseInt(p, "page-size", 1, 100000, &b.pageSize, error))
        return Error;
    // The seed is read as a non-negative int and stored unsigned.
    b.seed = static_cast<quint32>(seed);
    if (p.isSet("admin-id")) {
        bool ok = false;
        b.adminId = p.value("admin-id").toLongLong(&ok);
        if (!ok || b.adminId <= 0) {
            *error = QStringLiteral("--admin-id must be a positive number");
            return Error;
        }
    }
    if (p.isSet("admin-password"))
        b.adminPassword = p.value("admin-password");
    if (p.isSet("server-name"))
        b.serverName = p.value("server-name");
    if (p.isSet("api-version"))
        b.apiVersion = p.value("api-version");
    if (p.isSet("db"))
        b.dbPath = p.value("db");
    b.dualControl = p.isSet("dual-control");
    b.onlySsl = p.isSet("only-ssl");
    // portFor() expands a single port per box, but a list of two or more must name exactly one
    // port per box; for example, --boxes 3 with --port 8000,8001 fails.
    if ((o.http && o.ports.size() > 1 && o.ports.size() != o.boxes) ||
        (o.tls && o.tlsPorts.size() > 1 && o.tlsPorts.size() != o.boxes)) {
        *error = QStringLiteral("a port list needs one port per box");
        return Error;
    }

    // -1 is the value passed on when --fault-cmd is not given.
    int faultCmd = -1;
    if (!parseInt(p, "fault-cmd", 0, 1000, &faultCmd, error))
        return Error;
    // FaultPlan parses only when --fault is set, so --fault-cmd alone has no effect.
    if (p.isSet("fault") && !FaultPlan::parseOption(p.value("fault"), faultCmd, &o.fault, error))
        return Error;
    *out = o;
    return Ok;
}

// Box 0 gets the settings unchanged. Box 3 with server name "vault" and --db data.sqlite gets
// "vault-3" and data.sqlite.3, while ":memory:" is kept without a suffix.
BoxSettings SimOptions::boxSettings(int i) const {
    BoxSettings b = box;
    b.index = i;
    if (i > 0) {
        b.serverName += QStringLiteral("-%1").arg(i);
        if (b.dbPath != QLatin1String(":memory:"))
            b.dbPath += QStringLiteral(".%1").arg(i);
    }
    return b;
}

int SimOptions::portFor(const QList<int> &ports, int i) {
    // A list of two or more ports is indexed directly, and QList::value gives 0 past its end. A
    // single port P gives P + i, so 8000 becomes 8002 for box 2, and 0 stays 0 so every box picks
    // a free port.
    if (ports.size() > 1)
        return ports.value(i);
    const int base = ports.value(0);
    return base == 0 ? 0 : base + i;
}
