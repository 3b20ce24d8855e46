#include "LockboxServer.h"
#include "SimOptions.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[]) {
    // One process serves up to thousands of boxes, each with a listening socket and kept-alive
    // connections. Qt's own event dispatcher polls them all in one array; GLib's keeps a list of
    // poll records that every socket notifier switched on or off walks, and answered a few
    // requests at a time about 10 % slower with 600 sockets.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lockbox-sim"));

    SimOptions options;
    QString error;
    switch (SimOptions::parse(QCoreApplication::arguments(), &options, &error)) {
    case SimOptions::HelpShown:
        return 0;
    case SimOptions::Error:
        std::fprintf(stderr, "lockbox-sim: %s\n", qPrintable(error));
        return 2;
    case SimOptions::Ok:
        break;
    }

    LockboxServer server(options);
    if (!server.start(&error)) {
        std::fprintf(stderr, "lockbox-sim: %s\n", qPrintable(error));
        return 1;
    }
    for (const QString &line : server.describe())
        std::printf("%s\n", qPrintable(line));
    std::printf("ready\n");
    std::fflush(stdout);
    // Every statement commits on its own, so ending the process by a signal loses nothing.
    return app.exec();
}
