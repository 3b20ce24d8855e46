// staffdir-sim: a test double of the staff directory's SQL page, for tests and demos.

#include "MiniHttpServer.h"
#include "StaffDatabase.h"
#include "StaffPage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QUrlQuery>

#include <cstdio>

namespace {

// An option that is not given yields the fallback. A value that is non-numeric or negative prints
// a message and ends the process with status 2, before any server starts.
int intOption(const QCommandLineParser &parser, const QString &name, int fallback) {
    if (!parser.isSet(name)) {
        return fallback;
    }
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 0) {
        std::fprintf(stderr, "staffdir-sim: --%s needs a number >= 0\n", qPrintable(name));
        std::exit(2);
    }
    return value;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("staffdir-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Test double of a staff directory server, for tests and demos only.\n"
        "Serves GET /system/sql.jsp?limit=..&auth=..&sqlTxt=.. : runs one SELECT on its own\n"
        "SQLite database (ROLES, MEMBERS, MEMBERRIGHTS) and shows the rows as\n"
        "INSERT INTO [TABLE] (...) VALUES (...) lines in an HTML text area.\n"
        "Listens on 127.0.0.1 unless told otherwise. Prints http=HOST:PORT and ready."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
         QStringLiteral("address"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QStringLiteral("Port to listen on; 0 picks a free one."),
         QStringLiteral("n"), QStringLiteral("8090")},
        {QStringLiteral("auth"), QStringLiteral("The access value the page expects."),
         QStringLiteral("value"), QStringLiteral("tqwzrkmJdLoX")},
        {QStringLiteral("staff"),
         QStringLiteral("At least N staff members (the sample plus generated ones)."),
         QStringLiteral("n")},
        {QStringLiteral("roles"),
         QStringLiteral("At least N roles (the sample hierarchy plus generated ones)."),
         QStringLiteral("n")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the generated entries (default 1)."),
         QStringLiteral("n")},
        {QStringLiteral("db"),
         QStringLiteral("SQLite file; created and seeded when it holds no tables yet "
                        "(default: in memory)."),
         QStringLiteral("file")},
        {QStringLiteral("log"),
         QStringLiteral("Append the path and raw query of every request to this file."),
         QStringLiteral("file")},
    });
    parser.process(app);

    StaffDatabase::Options options;
    options.file = parser.value(QStringLiteral("db"));
    // Missing counts of 0 mean only the fixed sample rows are seeded.
    options.staff = intOption(parser, QStringLiteral("staff"), 0);
    options.roles = intOption(parser, QStringLiteral("roles"), 0);
    // The value was checked to be at least 0, so the cast to quint32 keeps it unchanged.
    options.seed = quint32(intOption(parser, QStringLiteral("seed"), 1));
    StaffDatabase database;
    QString error;
    if (!database.open(options, &error)) {
        std::fprintf(stderr, "staffdir-sim: database: %s\n", qPrintable(error));
        return 1;
    }

    const QString auth = parser.value(QStringLiteral("auth"));
    const QString logPath = parser.value(QStringLiteral("log"));

    MiniHttpServer server([&](const HttpRequest &request) -> HttpResponse {
        // The log file is opened and closed for each request, so every line is on disk before the
        // response is built, even if the process is later killed.
        if (!logPath.isEmpty()) {
            QFile log(logPath);
            if (log.open(QIODevice::Append)) {
                log.write(request.path + '?' + request.query + '\n');
            }
        }
        // Checks run in order: path (404), method (405), access value (403), statement. So a wrong
        // path is reported even when the method or auth is also wrong.
        if (request.path != "/system/sql.jsp") {
            return {404, "text/html; charset=utf-8",
                    StaffPage::error(QStringLiteral("Nicht gefunden"),
                                     QString::fromLatin1(request.path))};
        }
        if (request.method != "GET") {
            return {405, "text/html; charset=utf-8",
                    StaffPage::error(QStringLiteral("Nicht erlaubt"),
                                     QString::fromLatin1(request.method))};
        }
        const QUrlQuery query(QString::fromUtf8(request.query));
        // The value is compared after full percent-decoding. If --auth is given as an empty
        // string, a request without an auth item matches.
        if (query.queryItemValue(QStringLiteral("auth"), QUrl::FullyDecoded) != auth) {
            return {403, "text/html; charset=utf-8",
                    StaffPage::error(QStringLiteral("Zugriff verweigert"),
                                     QStringLiteral("Ungültiger Zugangswert."))};
        }
        const QString statement =
            query.queryItemValue(QStringLiteral("sqlTxt"), QUrl::FullyDecoded);
        // A missing or non-numeric limit parses as 0, which select() treats as no cap.
        const int limit = query.queryItemValue(QStringLiteral("limit")).toInt();
        QString lines;
        int rowCount = 0;
        QString message;
        switch (database.select(statement, limit, &lines, &rowCount, &message)) {
        case StaffDatabase::SelectOk:
            return {200, "text/html; charset=utf-8", StaffPage::result(statement, lines, rowCount)};
        case StaffDatabase::SelectRefused:
            return {400, "text/html; charset=utf-8",
                    StaffPage::error(QStringLiteral("Anweisung abgelehnt"), message)};
        // Both refusal and execution failure answer 400; only the page title differs.
        default:
            return {400, "text/html; charset=utf-8",
                    StaffPage::error(QStringLiteral("SQL-Fehler"), message)};
        }
    });

    const QHostAddress address(parser.value(QStringLiteral("listen")));
    // A host name instead of an IP address gives a null QHostAddress and ends with status 2.
    if (address.isNull()) {
        std::fprintf(stderr, "staffdir-sim: --listen needs an IP address\n");
        return 2;
    }
    const int port = intOption(parser, QStringLiteral("port"), 8090);
    // The bound is checked before narrowing to quint16, so 70000 is refused instead of turning
    // into another port.
    if (port > 65535 || !server.listen(address, quint16(port))) {
        std::fprintf(stderr, "staffdir-sim: cannot listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QTextStream out(stdout);
    // Prints the port actually bound, which for --port 0 is the one the system chose.
    out << "http=" << address.toString() << ':' << server.port() << '\n' << "ready\n";
    out.flush();
    return app.exec();
}
