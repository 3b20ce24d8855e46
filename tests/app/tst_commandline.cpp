#include "app/CommandLine.h"

#include <QtTest>

// Which starts need the window: --help, --version and --verify-audit are answered without one (so
// without a display); anything else, Qt's own options included, goes to the window's application
// object.
class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    void needsWindow_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("window");
        QTest::newRow("no arguments") << QStringList() << true;
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << false;
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << false;
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << false;
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << false;
        // Lists Qt's window options, which only the window's application object knows.
        QTest::newRow("--help-all") << QStringList{QStringLiteral("--help-all")} << true;
        QTest::newRow("Qt option before --version")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                           QStringLiteral("--version")}
            << true;
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--verison")} << true;
        QTest::newRow("stray argument") << QStringList{QStringLiteral("datei.csv")} << true;
        QTest::newRow("--verify-audit, the console's own trail")
            << QStringList{QStringLiteral("--verify-audit")} << false;
        QTest::newRow("--verify-audit with files")
            << QStringList{QStringLiteral("--verify-audit"), QStringLiteral("audit-000001.jsonl"),
                           QStringLiteral("audit.jsonl")}
            << false;
        // Answered by the window's application object, which knows -platform, without a window.
        QTest::newRow("Qt option before --verify-audit")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                           QStringLiteral("--verify-audit")}
            << true;
    }
    void needsWindow() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, window);
        arguments.prepend(QStringLiteral("lockwarden-studio"));
        CommandLine commandLine;
        QCOMPARE(commandLine.needsWindow(arguments), window);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
