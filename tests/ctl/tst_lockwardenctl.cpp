// lockwarden-ctl as scripts and scheduled jobs run it: a process without a display, its own
// home, the console's settings and trail there, against stand-in boxes on loopback (online,
// refusing the login, with an unpinned certificate, answering too late, and a port where
// nothing listens). Every exit code, the JSON shape, the password sources and their check, the
// audit entries, and the files: the same bytes as the console's own export and report.
#include "../export/ExportTestTools.h"
#include "LockboxSim.h"
#include "TestSupport.h"
#include "api/LwLockStatus.h"
#include "export/ExportLockSnapshot.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "ops/FleetReader.h"
#include "policy/DesiredStateFile.h"
#include "review/ReviewStore.h"
#include "search/FleetAccessReport.h"
#include "settings/Configurations.h"
#include "ui/LockwardenOverviewPrinter.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Path of the program under test, fixed when the tests are built; initTestCase checks that it
// exists.
const QString ctlPath = QStringLiteral(LW_CTL_PATH);
// The administrator password the simulated boxes accept. run() writes it to standard input unless
// given other input.
const QByteArray password = LockboxSim::adminPassword().toUtf8();

// code stays -1 when the process did not start or did not end in time, and becomes -2 when it did
// not exit normally.
struct CtlRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// A home of its own for each run: settings under config/, the audit trail under data/.
struct Home {
    // The directory is removed together with the Home, so each run starts with no settings and no
    // trail unless the test writes them.
    QTemporaryDir dir;
    QString config() const { return dir.path() + QStringLiteral("/config"); }
    QString trail() const { return dir.path() + QStringLiteral("/data/lockwarden-studio"); }
    QString file(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    // The console's settings: its lock list, last login user and certificate pins.
    void writeSettings(const QStringList &hosts, const QStringList &pinned) const {
        QSettings settings(config() + QStringLiteral("/Kestrion GmbH/Lockwarden Studio.conf"),
                           QSettings::IniFormat);
        // The program logs in as this user, and it becomes the "console" field of audit entries,
        // as exportEqualsConsole checks.
        settings.setValue(QStringLiteral("lastLgInId"), LockboxSim::AdminId);
        settings.setValue(QStringLiteral("hostLength"), int(hosts.size()));
        for (int i = 0; i < hosts.size(); ++i)
            settings.setValue(QStringLiteral("hosts/host%1").arg(i), hosts[i]);
        for (const QString &host : pinned) {
            settings.setValue(QStringLiteral("trustedCertificates/%1").arg(host).replace(':', '_'),
                              QString::fromLatin1(LockboxSim::certificateSha256().toHex()));
        }
    }

    CtlRun run(const QStringList &arguments, const QByteArray &input = password + '\n') const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // As on a server: no display, no platform chosen.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        // HOME, the config home and the data home all point into this home, so a run can read or
        // write neither the user's settings nor another run's trail.
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/data"));
        // The runtime directory is made owner-only (0700), as Qt expects of XDG_RUNTIME_DIR.
        QDir(dir.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(file(QStringLiteral("runtime")), QFileDevice::ReadOwner |
                                                                   QFileDevice::WriteOwner |
                                                                   QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), file(QStringLiteral("runtime")));
        QProcess process;
        process.setProcessEnvironment(env);
        // Working in the home keeps relative paths in arguments inside it as well.
        process.setWorkingDirectory(dir.path());
        LwTest::endWithTest(process);
        process.start(ctlPath, arguments);
        CtlRun run;
        if (!process.waitForStarted(10000))
            return run;
        // The input is written at once and the channel closed, so the program reads end of file
        // after it; empty input is the "stdin empty" case.
        process.write(input);
        process.closeWriteChannel();
        // Two minutes at most; a hung run is killed and leaves code -1.
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        // -2 marks a run that did not exit normally, kept apart from any exit code the program
        // chose.
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

    // Reads only audit.jsonl, the trail's current file. A missing file gives an empty list, and a
    // line that is not JSON gives an empty object.
    QList<QJsonObject> trailEntries() const {
        QList<QJsonObject> entries;
        QFile file(trail() + QStringLiteral("/audit.jsonl"));
        if (!file.open(QIODevice::ReadOnly))
            return entries;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                entries.append(QJsonDocument::fromJson(line).object());
        }
        return entries;
    }
};

// Serves as the failure message, so a wrong exit code shows what the program printed on both
// streams.
QString describe(const CtlRun &run) {
    return QStringLiteral("exit %1\nstdout: %2\nstderr: %3")
        .arg(run.code)
        .arg(QString::fromUtf8(run.out), QString::fromUtf8(run.err));
}

QString loopback(quint16 port) {
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// A loopback port where nothing listens.
quint16 closedPort() {
    // Listening on port 0 gets a free port from the system; closing the server again leaves
    // nothing listening on that port.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace

class TestLockwardenCtl : public QObject {
    Q_OBJECT

private:
    LockboxSim m_boxes;    // two boxes, pinned
    LockboxSim m_refusing; // another administrator password
    LockboxSim m_unpinned; // a certificate nobody trusted
    LockboxSim m_late;     // answers after the run's time limit
    // Set once in initTestCase from closedPort().
    quint16 m_closed = 0;

    QString box(int i) const { return loopback(m_boxes.tlsPort(i)); }
    QString refusing() const { return loopback(m_refusing.tlsPort()); }
    QString unpinned() const { return loopback(m_unpinned.tlsPort()); }
    QString late() const { return loopback(m_late.tlsPort()); }
    QString closed() const { return loopback(m_closed); }
    // Every pin but the unpinned box. All simulators serve the same certificate (statusJson
    // expects that fingerprint from the unpinned box), so the per host and port pin is the only
    // difference, and the unpinned box is the only certificate failure.
    QStringList everyPin() const { return {box(0), box(1), refusing(), late()}; }

    // Counts the active members in box i's database; the JSON lockUsers value and the report's row
    // count are checked against it.
    int activeMembers(LockboxSim &sim, int i) {
        return sim.value(i, QStringLiteral("SELECT COUNT(*) FROM MEMBERS WHERE ACTIVE=1")).toInt();
    }

private slots:
    void initTestCase() {
        LwTest::isolateSettings();
        QVERIFY2(QFile::exists(ctlPath), qPrintable(ctlPath));
        // Each simulator speaks HTTPS, runs one box unless told otherwise, and passes the given
        // arguments on.
        const auto https = [](const QStringList &arguments, int boxes = 1) {
            LockboxSim::Options options;
            options.transport = LockboxSim::Https;
            options.boxes = boxes;
            options.arguments = arguments;
            return options;
        };
        // Two boxes whose server names start with "Tresorraum"; the JSON server field and the
        // exports are checked for that name.
        QVERIFY2(m_boxes.start(https({"--server-name", "Tresorraum"}, 2)),
                 qPrintable(m_boxes.errorString()));
        QVERIFY2(m_refusing.start(https({"--admin-password", "Anders-2025"})),
                 qPrintable(m_refusing.errorString()));
        QVERIFY2(m_unpinned.start(https({})), qPrintable(m_unpinned.errorString()));
        // slow=30000 holds answers longer than the 5 and 10 second timeouts the tests give the
        // program.
        QVERIFY2(m_late.start(https({"--fault", "slow=30000"})), qPrintable(m_late.errorString()));
        m_closed = closedPort();
        // The console in this process trusts what the command line's settings trust.
        for (int i = 0; i < 2; ++i) {
            Configurations::instance().setTrustedCertificate(
                QStringLiteral("127.0.0.1"), m_boxes.tlsPort(i),
                LockboxSim::certificateSha256().toHex());
        }
    }

    void usage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said"); // on stdout for 0, on stderr otherwise
        // Errors of use end in exit code 2, and each message names the offending part.
        QTest::newRow("no command") << QStringList{} << 2 << "Kein Befehl";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "frobnicate";
        QTest::newRow("export without format") << QStringList{"export", "x.pdf"} << 2 << "--format";
        QTest::newRow("unknown format")
            << QStringList{"export", "--format", "doc", "x.doc"} << 2 << "doc";
        QTest::newRow("export without file")
            << QStringList{"export", "--format", "csv"} << 2 << "DATEI";
        QTest::newRow("jobs out of range") << QStringList{"--jobs", "0", "status"} << 2 << "--jobs";
        QTest::newRow("timeout not a number")
            << QStringList{"--timeout", "x", "status"} << 2 << "--timeout";
        QTest::newRow("unknown language") << QStringList{"--lang", "fr", "status"} << 2 << "--lang";
        QTest::newRow("user not a number")
            << QStringList{"--user", "abc", "status"} << 2 << "--user";
        QTest::newRow("another command's option")
            << QStringList{"status", "--format", "pdf"} << 2 << "format";
        QTest::newRow("surplus argument") << QStringList{"status", "extra"} << 2 << "extra";
        QTest::newRow("list file missing")
            << QStringList{"--list", "/nonexistent/liste.txt", "status"} << 2
            << "/nonexistent/liste.txt";
        // A home without settings has no lock list, so the program asks for --list.
        QTest::newRow("no lock list") << QStringList{"status"} << 2 << "--list";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "verify-audit";
        QTest::newRow("help of a command") << QStringList{"status", "--help"} << 0 << "--json";
        QTest::newRow("help in English")
            << QStringList{"--lang", "en", "--help"} << 0 << "not every lock system online";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "lockwarden-ctl 0.";
    }
    void usage() {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, said);
        Home home;
        // A usage error must reach no box: box 0's request count before and after has to match.
        const int requests = m_boxes.requestCount(0);
        const CtlRun run = home.run(arguments);
        QVERIFY2(run.code == code, qPrintable(describe(run)));
        const QByteArray &text = code == 0 ? run.out : run.err;
        QVERIFY2(text.contains(said.toUtf8()), qPrintable(describe(run)));
        QCOMPARE(m_boxes.requestCount(0), requests);
    }

    void exitCodes_data() {
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<int>("code");
        // Exit 0 when every system is online, 1 when some are not, and 3 when none could be logged
        // into, whether refused or unreachable.
        QTest::newRow("every system online") << QStringList{box(0), box(1)} << 0;
        QTest::newRow("one offline") << QStringList{box(0), closed()} << 1;
        // With --timeout 5 the late box does not answer in time.
        QTest::newRow("late box counts as offline") << QStringList{box(0), late()} << 1;
        QTest::newRow("certificate not trusted") << QStringList{box(0), unpinned()} << 1;
        QTest::newRow("refused everywhere") << QStringList{refusing()} << 3;
        QTest::newRow("nothing reachable") << QStringList{closed(), late()} << 3;
    }
    void exitCodes() {
        QFETCH(QStringList, hosts);
        QFETCH(int, code);
        Home home;
        home.writeSettings(hosts, everyPin());
        const CtlRun run = home.run({"--timeout", "5", "status"});
        QVERIFY2(run.code == code, qPrintable(describe(run)));
        // One line per system after the header (and an untrusted certificate's fingerprint
        // indented below its system).
        int lines = 0;
        for (const QByteArray &line : run.out.split('\n'))
            lines += line.isEmpty() || line.startsWith(' ') ? 0 : 1;
        // For example, two hosts give three lines: the header and one row each.
        QCOMPARE(lines, hosts.size() + 1);
    }

    void statusJson() {
        Home home;
        const QStringList hosts{box(0), box(1), refusing(), unpinned(), closed()};
        home.writeSettings(hosts, everyPin());
        // One second back, because "since" may be written in whole seconds and so fall before a
        // start time taken in milliseconds.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const CtlRun run = home.run({"status", "--json", "--timeout", "10"});
        QVERIFY2(run.code == 1, qPrintable(describe(run)));
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(run.out, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(describe(run)));
        // Systems come out in the list's order, so states[i] belongs to hosts[i].
        const QJsonArray systems = json.object().value("systems").toArray();
        QCOMPARE(systems.size(), hosts.size());
        const QStringList states{"online", "online", "refused", "certificate", "offline"};
        for (int i = 0; i < hosts.size(); ++i) {
            const QJsonObject system = systems[i].toObject();
            // QJsonObject keeps its keys sorted, so this checks the exact set of fields, no more
            // and no fewer.
            QCOMPARE(system.keys(),
                     (QStringList{"fingerprint", "host", "lockUsers", "server", "since", "state"}));
            QCOMPARE(system.value("host").toString(), hosts[i]);
            QCOMPARE(system.value("state").toString(), states[i]);
            const QDateTime since =
                QDateTime::fromString(system.value("since").toString(), Qt::ISODate);
            QVERIFY2(since.isValid() && since >= before,
                     qPrintable(system.value("since").toString()));
            // Only the unpinned system at index 3 reports the certificate's fingerprint; the
            // others have null there.
            if (i == 3) {
                QCOMPARE(system.value("fingerprint").toString().toLatin1(),
                         LockboxSim::certificateSha256().toHex());
            } else {
                QVERIFY(system.value("fingerprint").isNull());
            }
        }
        // The two online boxes report their active members and their server name, and the refused
        // system reports 0 lock users.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(systems[i].toObject().value("lockUsers").toInt(), activeMembers(m_boxes, i));
            QVERIFY(systems[i].toObject().value("server").toString().startsWith("Tresorraum"));
        }
        QCOMPARE(systems[2].toObject().value("lockUsers").toInt(), 0);
        // The password never shows; the status changes nothing and writes no trail.
        QVERIFY(!run.out.contains(password) && !run.err.contains(password));
        QVERIFY(home.trailEntries().isEmpty());
    }

    void statusTableInBothLanguages_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("de") << "de"
                            << QStringList{"Zustand", "Anmeldung abgelehnt",
                                           "Zertifikat SHA-256:", "offline"};
        QTest::newRow("en") << "en"
                            << QStringList{"State", "login refused",
                                           "Certificate SHA-256:", "offline"};
    }
    void statusTableInBothLanguages() {
        QFETCH(QString, language);
        QFETCH(QStringList, words);
        Home home;
        home.writeSettings({box(0), refusing(), unpinned(), closed()}, everyPin());
        // --lang changes the table's words; the fingerprint line appears in both languages. Exit 1
        // because not every system is online.
        const CtlRun run = home.run({"--lang", language, "status", "--timeout", "10"});
        QVERIFY2(run.code == 1, qPrintable(describe(run)));
        for (const QString &word : words)
            QVERIFY2(run.out.contains(word.toUtf8()), qPrintable(word + '\n' + describe(run)));
        QVERIFY(run.out.contains(LockboxSim::certificateSha256().toHex()));
    }

    void passwordSources_data() {
        QTest::addColumn<QFile::Permissions>("permissions"); // of the password file; 0: stdin
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said");
        const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
        // The file holds a second line after the password, and exit 0 shows that only the first
        // line is taken.
        QTest::newRow("file only the owner reads") << owner << QByteArray() << 0 << "";
        // A file others may read is refused before any login, with a message naming the mode 600
        // and the file.
        QTest::newRow("file the group reads")
            << (owner | QFile::ReadGroup) << QByteArray() << 2 << "600";
        QTest::newRow("file everybody reads")
            << (owner | QFile::ReadOther) << QByteArray() << 2 << "600";
        QTest::newRow("stdin") << QFile::Permissions() << password + "\n" << 0 << "";
        // The carriage return is stripped along with the newline.
        QTest::newRow("stdin with CR LF") << QFile::Permissions() << password + "\r\n" << 0 << "";
        QTest::newRow("stdin empty")
            << QFile::Permissions() << QByteArray() << 2 << "Standardeingabe";
        // The box refuses the wrong password: exit 3, as for a refusing system.
        QTest::newRow("stdin, wrong password")
            << QFile::Permissions() << QByteArray("Falsch-99\n") << 3 << "abgelehnt";
    }
    void passwordSources() {
        QFETCH(QFile::Permissions, permissions);
        QFETCH(QByteArray, input);
        QFETCH(int, code);
        QFETCH(QString, said);
        Home home;
        home.writeSettings({box(0)}, everyPin());
        QStringList arguments{"status"};
        // A non-empty set of permissions selects the file case. The standard input then gets
        // whatever the row gives, here nothing.
        if (permissions) {
            QFile file(home.file("passwort"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(password + "\nzweite Zeile\n");
            file.close();
            QVERIFY(file.setPermissions(permissions));
            arguments = QStringList{"--password-file", file.fileName(), "status"};
        }
        const int requests = m_boxes.requestCount(0);
        const CtlRun run = home.run(arguments, input);
        QVERIFY2(run.code == code, qPrintable(describe(run)));
        QVERIFY2((run.out + run.err).contains(said.toUtf8()), qPrintable(describe(run)));
        if (code == 2) {
            // Refused before anything was sent.
            QCOMPARE(m_boxes.requestCount(0), requests);
            // The message names the password file's path.
            if (permissions)
                QVERIFY(run.err.contains(home.file("passwort").toUtf8()));
        }
        // Neither the right password nor the wrong one may be echoed on either stream.
        QVERIFY(!run.out.contains(password) && !run.err.contains(password));
        QVERIFY(!run.out.contains("Falsch-99") && !run.err.contains("Falsch-99"));
    }

    void exportEqualsConsole_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("consoleFormat");
        QTest::newRow("csv") << "csv" << int(LockwardenOverviewPrinter::Csv);
        QTest::newRow("html") << "html" << int(LockwardenOverviewPrinter::Html);
        QTest::newRow("pdf") << "pdf" << int(LockwardenOverviewPrinter::Pdf);
    }
    void exportEqualsConsole() {
        QFETCH(QString, format);
        QFETCH(int, consoleFormat);
        Home home;
        // An offline system is left out of both, as the console leaves it out.
        home.writeSettings({box(0), closed(), box(1)}, everyPin());
        const QString fileName = home.file("export." + format);
        const CtlRun run = home.run({"--timeout", "10", "export", "--format", format, fileName});
        // Exit 1 because one system is offline, and the error output names it.
        QVERIFY2(run.code == 1, qPrintable(describe(run)));
        QVERIFY2(run.err.contains(closed().toUtf8()), qPrintable(describe(run)));
        QFile written(fileName);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();

        // The same list is read in this process with the same login. The offline system's
        // connection is not ready, so it is left out.
        FleetReader reader({box(0), closed(), box(1)}, LockboxSim::AdminId,
                           LockboxSim::adminPassword(), 6);
        QVERIFY(reader.read(QDeadlineTimer(10000)));
        QList<LockwardenConnection *> online;
        for (const theLwConnection *record : reader.fleet().systems()) {
            if (record->connection->status()->ready())
                online << record->connection;
        }
        QCOMPARE(online.size(), 2);
        // The console's printer writes the same format from the two ready connections.
        LockwardenOverviewPrinter printer;
        printer.fileName = home.file("console." + format);
        printer.format = consoleFormat;
        printer.generate(online);
        QVERIFY(!printer.failed);
        QFile console(printer.fileName);
        QVERIFY(console.open(QIODevice::ReadOnly));
        if (format == QLatin1String("pdf")) {
            QVERIFY(bytes.startsWith("%PDF-"));
            // Font objects come in the order a process first met them: the text is compared.
            const QString text = ExportTest::pdfText(fileName);
            QVERIFY(text.contains(QStringLiteral("Tresorraum-1")));
            QCOMPARE(text, ExportTest::pdfText(printer.fileName));
        } else {
            // CSV and HTML must match byte for byte.
            QCOMPARE(bytes, console.readAll());
            QVERIFY(bytes.contains("Tresorraum-1"));
        }

        // Recorded in the console's trail, by this program, and the chain holds.
        const QList<QJsonObject> entries = home.trailEntries();
        // Exactly one entry, the export's; reading the systems wrote none, as statusJson also
        // shows.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].value("action").toString(), QStringLiteral("export"));
        QCOMPARE(entries[0].value("origin").toString(), QStringLiteral("lockwarden-ctl"));
        QCOMPARE(entries[0].value("outcome").toString(), QStringLiteral("ok"));
        // The console field is the login taken from lastLgInId.
        QCOMPARE(entries[0].value("console").toInteger(), LockboxSim::AdminId);
        QVERIFY(!entries[0].value("osUser").toString().isEmpty());
        QVERIFY(entries[0].value("detail").toString().contains(fileName));
        // verify-audit checks the trail just written: "OK: 1 " means one entry and an intact
        // chain.
        const CtlRun verify = home.run({"verify-audit"});
        QVERIFY2(verify.code == 0 && verify.out.startsWith("OK: 1 "), qPrintable(describe(verify)));
    }

    void reportEqualsConsole() {
        Home home;
        home.writeSettings({box(0), refusing(), box(1)}, everyPin());
        const QString fileName = home.file("bericht.csv");
        // One system refuses the login, so exit 1, yet the report is still written from the two
        // boxes that answered.
        const CtlRun run = home.run({"--timeout", "10", "report", fileName});
        QVERIFY2(run.code == 1, qPrintable(describe(run)));
        QFile written(fileName);
        QVERIFY(written.open(QIODevice::ReadOnly));

        FleetReader reader({box(0), refusing(), box(1)}, LockboxSim::AdminId,
                           LockboxSim::adminPassword(), 6);
        QVERIFY(reader.read(QDeadlineTimer(10000)));
        QBuffer console;
        console.open(QIODevice::WriteOnly);
        // writeCsv returns the number of rows written, at least one per active member of each
        // online box.
        const qint64 rows = FleetAccessReport::writeCsv(console, reader.allSnapshots());
        QVERIFY(rows >= activeMembers(m_boxes, 0) + activeMembers(m_boxes, 1));
        QCOMPARE(written.readAll(), console.data());
        // The refused system counts as unreachable: three systems, one of which was not read.
        QVERIFY(home.trailEntries().last().value("detail").toString().contains(
            "report=fleet-access systems=3 unreachable=1"));
    }

    void snapshotOfTheFleet() {
        // Texts from the box that a reader or a spreadsheet could take for something else.
        QVERIFY(m_boxes.exec(1, "UPDATE MEMBERS SET LASTNAME='=SUMME(1)', FIRSTNAME='a;\"b' "
                                "WHERE PERSNUMBER=" +
                                    QString::number(LockboxSim::NoRightId)));
        Home home;
        home.writeSettings({box(0), box(1), closed()}, everyPin());
        const QString fileName = home.file("soll.csv");
        const CtlRun run = home.run({"--timeout", "10", "snapshot", fileName});
        QVERIFY2(run.code == 1, qPrintable(describe(run)));
        QFile written(fileName);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Lines end in CRLF and so does the file, so the split leaves an empty last element.
        const QStringList lines = QString::fromUtf8(written.readAll()).split("\r\n");
        QCOMPARE(lines.first(), QStringLiteral("Personalnummer;Nachname;Vorname;Titel;Schlösser;"
                                               "Rechte;Gültig ab;Gültig bis"));
        const QString where = QStringLiteral("WHERE ACTIVE=1 AND PERSNUMBER>0");
        // Distinct active personnel numbers above 0 are counted per box and summed, so a person on
        // both boxes has a row for each. The offline system adds nothing.
        const int expected =
            m_boxes.value(0, "SELECT COUNT(DISTINCT PERSNUMBER) FROM MEMBERS " + where).toInt() +
            m_boxes.value(1, "SELECT COUNT(DISTINCT PERSNUMBER) FROM MEMBERS " + where).toInt();
        QCOMPARE(lines.size(), expected + 2); // header, rows, and the end of the last line
        // The last name starts with '=', so it is written with a leading apostrophe and stays text
        // in a spreadsheet. The first name holds ';' and '"', so it is quoted with the quote
        // doubled. The title is empty, then comes box 1's address; the rights after it are not
        // compared.
        const QString guarded =
            QStringLiteral("%1;'=SUMME(1);\"a;\"\"b\";;%2;").arg(LockboxSim::NoRightId).arg(box(1));
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [&](const QString &line) { return line.startsWith(guarded); }),
                 qPrintable(lines.join('\n')));
        // Rights spelled out lock by lock, no dates.
        QVERIFY(lines.contains(
            QStringLiteral("%1;Administrator;Tresor;;%2;").arg(LockboxSim::AdminId).arg(box(0)) +
            QStringLiteral("1:1 1:2 1:3 1:7 2:2 2:3 2:7 3:2 3:3 3:7;;")));
        // systems=2: the offline third system is not counted.
        QVERIFY(home.trailEntries().last().value("detail").toString().contains(
            QStringLiteral("snapshot=desired-state systems=2 rows=%1").arg(expected)));
    }

    void planOfSnapshotAndDrift() {
        Home home;
        home.writeSettings({box(0), box(1)}, everyPin());
        const QString fileName = home.file("soll.csv");
        QCOMPARE(home.run({"snapshot", fileName}).code, 0);
        // A fresh snapshot: no drift.
        CtlRun run = home.run({"plan", fileName, "--json"});
        QVERIFY2(run.code == 0, qPrintable(describe(run)));
        QJsonObject counts = QJsonDocument::fromJson(run.out).object().value("counts").toObject();
        QCOMPARE(counts.value("add").toInt() + counts.value("change").toInt() +
                     counts.value("reactivate").toInt() + counts.value("deactivate").toInt(),
                 0);
        QCOMPARE(counts.value("exempt").toInt(), 2); // the console's login on each box

        // The file changed: one person gone, one renamed, one new.
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
        file.close();
        // lines[0] is the header. The row at index 2 is taken out, then the row that moves into
        // index 2 is renamed, and only after that does the new row go in at index 1.
        const QString gone = lines[2].section(';', 0, 0);
        lines.removeAt(2);
        const QString renamed = lines[2].section(';', 0, 0);
        // section(';', 2) keeps the first name and every field after it.
        lines[2] = lines[2].section(';', 0, 0) + ";Umbenannt;" + lines[2].section(';', 2);
        lines.insert(1, "999001;Neu;Nina;;" + box(1) + ";1:2;;");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join("\r\n").toUtf8());
        file.close();
        const int requests = m_boxes.requestCount(0);
        run = home.run({"plan", fileName, "--json"});
        // Drift makes plan exit 1: one add, one change and one deactivation.
        QVERIFY2(run.code == 1, qPrintable(describe(run)));
        const QJsonObject plan = QJsonDocument::fromJson(run.out).object();
        counts = plan.value("counts").toObject();
        QCOMPARE(counts.value("add").toInt(), 1);
        QCOMPARE(counts.value("change").toInt(), 1);
        QCOMPARE(counts.value("deactivate").toInt(), 1);
        QStringList seen;
        for (const QJsonValue &system : plan.value("systems").toArray()) {
            for (const QJsonValue &change : system.toObject().value("changes").toArray()) {
                const QJsonObject c = change.toObject();
                seen << c.value("action").toString() + ':' +
                            QString::number(c.value("persNumber").toInteger());
                // A change lists each changed field with its value before and after.
                if (c.value("action").toString() == QLatin1String("change")) {
                    QCOMPARE(
                        c.value("fields").toObject().value("lastName").toObject().value("after"),
                        QJsonValue("Umbenannt"));
                }
            }
        }
        QVERIFY2(seen.contains("add:999001") && seen.contains("change:" + renamed) &&
                     seen.contains("deactivate:" + gone),
                 qPrintable(seen.join(' ')));
        // Planning read the boxes and wrote nothing.
        QCOMPARE(m_boxes.value(0, "SELECT COUNT(*) FROM CHANGES").toInt(), 0);
        // More requests reached box 0, so plan did read it.
        QVERIFY(m_boxes.requestCount(0) > requests);

        // A malformed file: line and column named, nothing planned.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(DesiredStateFile::header) + "\r\n1;A;B;;" + box(0).toUtf8() +
                   ";9:1;;\r\n");
        file.close();
        run = home.run({"plan", fileName});
        QVERIFY2(run.code == 2, qPrintable(describe(run)));
        QVERIFY2(run.err.contains("Zeile 2, Spalte 6"), qPrintable(describe(run)));
        QVERIFY(run.out.isEmpty());
    }

    void failedWriteIsActionFailed() {
        Home home;
        home.writeSettings({box(0)}, everyPin());
        // The directory "fehlt" does not exist, so the write fails: exit 4, the message names the
        // file, and the trail records the export as failed.
        const QString fileName = home.file("fehlt/export.csv");
        const CtlRun run = home.run({"export", "--format", "csv", fileName});
        QVERIFY2(run.code == 4, qPrintable(describe(run)));
        QVERIFY(run.err.contains(fileName.toUtf8()));
        QCOMPARE(home.trailEntries().last().value("outcome").toString(), QStringLiteral("failed"));
    }

    void interruptedRunEndsAtOnce() {
        // SIGTERM while a box keeps the run waiting: every wait ends, the run says so.
        Home home;
        home.writeSettings({late()}, everyPin());
        const int before = m_late.requestCount(0);
        // Started here instead of through Home::run, which waits for the end. Only the config and
        // data homes are set; the rest of the environment is inherited.
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.config());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.file("data"));
        process.setProcessEnvironment(env);
        LwTest::endWithTest(process);
        // With a 600 second timeout, only the signal can end the run within the test's wait.
        process.start(ctlPath, {"--timeout", "600", "status"});
        QVERIFY(process.waitForStarted(10000));
        process.write(password + '\n');
        process.closeWriteChannel();
        // The box has the run's first request: the run is waiting for it now.
        QTRY_VERIFY_WITH_TIMEOUT(m_late.requestCount(0) > before, 30000);
        // terminate() sends SIGTERM on Unix. The run has to end normally with code 4 and say
        // "Abgebrochen", so the program handles the signal rather than being killed by it.
        process.terminate();
        QVERIFY2(process.waitForFinished(30000), "the run did not end on SIGTERM");
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 4);
        QVERIFY(process.readAllStandardError().contains("Abgebrochen"));
    }

    void applyThenNoDrift() {
        // The file asks for one person less, one renamed, one new with explicit rights and
        // one with the template's; apply writes exactly that, and a new plan finds nothing.
        Home home;
        home.writeSettings({box(1)}, everyPin());
        QSettings settings(home.config() + "/Kestrion GmbH/Lockwarden Studio.conf",
                           QSettings::IniFormat);
        // Used by the row whose rights column reads "Vorlage".
        settings.setValue("stdRights/7_1", 1); // template: right 7 on lock 1
        settings.sync();
        const QString fileName = home.file("soll.csv");
        QCOMPARE(home.run({"snapshot", fileName}).code, 0);
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
        file.close();
        // Row 1 is the console's own login (exempt); rows 2 and 3 are other lock users.
        const qint64 gone = lines[2].section(';', 0, 0).toLongLong();
        const qint64 renamed = lines[3].section(';', 0, 0).toLongLong();
        // The rename comes before the removal; after removeAt(2) the renamed row sits at index 2.
        lines[3] = QString::number(renamed) + ";Umbenannt;" + lines[3].section(';', 2);
        lines.removeAt(2);
        lines.insert(1, "999101;Neu;Nina;;" + box(1) + ";1:2 2:3;;");
        // "Vorlage" in the rights column asks for the template's rights, and the only RIGHTID
        // expected for that person is 7, the template's right.
        lines.insert(1, "999102;Vorlage;Vera;;" + box(1) + ";Vorlage;;");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join("\r\n").toUtf8());
        file.close();

        CtlRun run = home.run({"apply", fileName, "--json"});
        QVERIFY2(run.code == 0, qPrintable(describe(run)));
        const QJsonArray results =
            QJsonDocument::fromJson(run.out).object().value("results").toArray();
        // Four changes, each applied: the deactivation, the rename and the two new people.
        QCOMPARE(results.size(), 4);
        for (const QJsonValue &result : results)
            QCOMPARE(result.toObject().value("outcome").toString(), QStringLiteral("applied"));

        // Reads one column of one member on box 1, found by personnel number.
        const auto member = [this](qint64 pers, const char *column) {
            return m_boxes.value(1, QStringLiteral("SELECT %1 FROM MEMBERS WHERE PERSNUMBER=%2")
                                        .arg(QLatin1String(column))
                                        .arg(pers));
        };
        QCOMPARE(member(gone, "ACTIVE").toInt(), 0);
        QCOMPARE(member(renamed, "LASTNAME").toString(), QStringLiteral("Umbenannt"));
        QCOMPARE(member(999101, "ACTIVE").toInt(), 1);
        QVERIFY(member(999101, "LOCKUSER").toInt() > 0);
        const QString id = member(999101, "ID").toString();
        // The explicit pairs 1:2 and 2:3 give two rights rows, compared in RIGHTID order.
        QCOMPARE(m_boxes.query(1, "SELECT RIGHTID FROM RIGHTS WHERE MEMBERS_ID=" + id +
                                      " ORDER BY RIGHTID"),
                 (QList<QVariantList>{{2}, {103}}));
        const QString templateId = member(999102, "ID").toString();
        QCOMPARE(m_boxes.query(1, "SELECT RIGHTID FROM RIGHTS WHERE MEMBERS_ID=" + templateId),
                 (QList<QVariantList>{{7}}));
        // The deactivation took the lock user off the controller first.
        QCOMPARE(m_boxes
                     .value(1, "SELECT COUNT(*) FROM COMMANDS WHERE DVCMD=1 AND USERID=" +
                                   member(gone, "ID").toString())
                     .toInt(),
                 1);
        // One audit entry per change, by this program.
        int entries = 0;
        // The trail also holds other actions, such as the snapshot's. Only the apply entries are
        // counted, one per change.
        for (const QJsonObject &entry : home.trailEntries()) {
            if (entry.value("action").toString() == QLatin1String("desired-state-apply")) {
                ++entries;
                QCOMPARE(entry.value("origin").toString(), QStringLiteral("lockwarden-ctl"));
                QCOMPARE(entry.value("outcome").toString(), QStringLiteral("ok"));
            }
        }
        QCOMPARE(entries, 4);

        // A new plan against the same file finds no drift and exits 0.
        run = home.run({"plan", fileName});
        QVERIFY2(run.code == 0, qPrintable(describe(run)));
    }

    void applyUnderDualControl() {
        // dualControl/apply on: the second person from --approver and a password file, proven
        // at the box before anything is written.
        QVERIFY(m_boxes.addAdministrator(1, 4800, QStringLiteral("Zweite-2025")));
        Home home;
        home.writeSettings({box(1)}, everyPin());
        QSettings settings(home.config() + "/Kestrion GmbH/Lockwarden Studio.conf",
                           QSettings::IniFormat);
        settings.setValue("dualControl/apply", true);
        settings.sync();
        const QString fileName = home.file("soll.csv");
        QCOMPARE(home.run({"snapshot", fileName}).code, 0);
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::Append));
        // Appended after the final CRLF, so the new row is a line of its own.
        file.write("999201;Vier;Augen;;" + box(1).toUtf8() + ";1:2;;\r\n");
        file.close();
        // The approver's file is owner-only, as the program demands of password files, and it is
        // rewritten for each attempt.
        const auto passwordFile = [&home](const QByteArray &password) {
            QFile f(home.file("zweite"));
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(password + '\n');
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            return f.fileName();
        };
        const auto added = [this] {
            return m_boxes.value(1, "SELECT COUNT(*) FROM MEMBERS WHERE PERSNUMBER=999201").toInt();
        };

        // With dual control on, apply without --approver is a usage error: exit 2.
        CtlRun run = home.run({"apply", fileName});
        QVERIFY2(run.code == 2 && run.err.contains("--approver"), qPrintable(describe(run)));
        // The box catches the wrong approver password: exit 4, nothing added, and an "approval"
        // entry marked "rejected" is the last in the trail.
        run = home.run({"apply", fileName, "--approver", "4800", "--approver-password-file",
                        passwordFile("falsch")});
        QVERIFY2(run.code == 4, qPrintable(describe(run)));
        QCOMPARE(added(), 0);
        QCOMPARE(home.trailEntries().last().value("action").toString(), QStringLiteral("approval"));
        QCOMPARE(home.trailEntries().last().value("outcome").toString(),
                 QStringLiteral("rejected"));
        // The login itself is refused as approver, even with its right password.
        run = home.run({"apply", fileName, "--approver", QString::number(LockboxSim::AdminId),
                        "--approver-password-file", passwordFile(password)});
        QVERIFY2(run.code == 4 && run.err.contains("gleiche Person"), qPrintable(describe(run)));
        QCOMPARE(added(), 0);

        run = home.run({"apply", fileName, "--approver", "4800", "--approver-password-file",
                        passwordFile("Zweite-2025")});
        QVERIFY2(run.code == 0, qPrintable(describe(run)));
        QCOMPARE(added(), 1);
        // The applied change's entry names both the approver and the console's login.
        const QJsonObject last = home.trailEntries().last();
        QCOMPARE(last.value("action").toString(), QStringLiteral("desired-state-apply"));
        QCOMPARE(last.value("approver").toInteger(), 4800);
        QCOMPARE(last.value("console").toInteger(), LockboxSim::AdminId);
        QVERIFY(!run.out.contains("Zweite-2025") && !run.err.contains("Zweite-2025"));
    }

    void otherListAndSettings() {
        // --list instead of the console's list, --config instead of its settings.
        Home home;
        // The home's own list holds only the closed port, and the settings in the other directory
        // pin only box 1. box 1 coming out online shows that both the list and the settings were
        // replaced.
        home.writeSettings({closed()}, everyPin());
        QTemporaryDir other;
        QSettings settings(other.path() + "/Kestrion GmbH/Lockwarden Studio.conf",
                           QSettings::IniFormat);
        settings.setValue("lastLgInId", LockboxSim::AdminId);
        settings.setValue(
            QStringLiteral("trustedCertificates/127.0.0.1_%1").arg(m_boxes.tlsPort(1)),
            QString::fromLatin1(LockboxSim::certificateSha256().toHex()));
        settings.sync();
        QFile list(home.file("liste.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // The list is tab-separated, with a header row and CRLF line ends; the second field is the
        // address.
        list.write("Typ\tIP\tBezeichnung\tVersion\t\r\n5\t" + box(1).toUtf8() + "\tB\t1\t\r\n");
        list.close();
        const CtlRun run =
            home.run({"--config", other.path(), "--list", list.fileName(), "status", "--json"});
        QVERIFY2(run.code == 0, qPrintable(describe(run)));
        const QJsonArray systems =
            QJsonDocument::fromJson(run.out).object().value("systems").toArray();
        QCOMPARE(systems.size(), 1);
        QCOMPARE(systems[0].toObject().value("host").toString(), box(1));
    }

    void reviewStatus() {
        // Needs no login and no box: the list, the interval and the finished reviews.
        Home home;
        // A host given without a port is shown with 443 appended, as a here.
        const QString a = QStringLiteral("tresor-a.example:443");
        const QString b = QStringLiteral("10.1.1.2:8443");
        // No pins are needed, since this command contacts no box.
        home.writeSettings({QStringLiteral("tresor-a.example"), b}, {});
        const ReviewStore store(home.dir.path() +
                                QStringLiteral("/data/lockwarden-studio/reviews"));
        // Saves a review of the given hosts that finished at end and started a minute before it.
        const auto finished = [&store](const QString &id, const QDateTime &end,
                                       const QStringList &hosts) {
            QList<DesiredStatePlan::System> systems;
            for (const QString &host : hosts) {
                DesiredStatePlan::System system;
                system.hostPort = host;
                system.members = QList<LockMember>();
                systems.append(system);
            }
            Review review =
                Review::start(id, systems, 4711, QStringLiteral("pruefer"), end.addSecs(-60));
            review.finish(end, "00");
            return store.save(review);
        };

        // Empty input, as no password is read. Exit 1 while any system is due, and both have never
        // been reviewed.
        CtlRun run = home.run({"review-status"}, {});
        QVERIFY2(run.code == 1, qPrintable(describe(run)));
        QVERIFY2(run.out.contains((a + "  noch nie geprüft").toUtf8()) &&
                     run.out.contains((b + "  noch nie geprüft").toUtf8()),
                 qPrintable(describe(run)));

        // One reviewed a week ago, the other seven months ago with the default of six.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(finished("r1", now.addMonths(-7), {a, b}));
        QVERIFY(finished("r2", now.addDays(-7), {a}));
        run = home.run({"review-status", "--json"}, {});
        QVERIFY2(run.code == 1, qPrintable(describe(run)));
        const QJsonObject json = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(json.value("intervalMonths").toInt(), 6);
        QCOMPARE(json.value("systems").toInt(), 2);
        const QJsonArray due = json.value("due").toArray();
        QCOMPARE(due.size(), 1);
        // The newer review covers only a, so b is due from r1's local date plus six months.
        QCOMPARE(due[0].toObject().value("host").toString(), b);
        QCOMPARE(due[0].toObject().value("dueSince").toString(),
                 now.addMonths(-7).toLocalTime().date().addMonths(6).toString(Qt::ISODate));

        // A yearly interval: nothing due.
        QSettings(home.config() + QStringLiteral("/Kestrion GmbH/Lockwarden Studio.conf"),
                  QSettings::IniFormat)
            .setValue(QStringLiteral("review/intervalMonths"), 12);
        // The temporary QSettings wrote the interval when its statement ended. At twelve months
        // the review seven months old is not due yet, so exit 0.
        run = home.run({"review-status"}, {});
        QVERIFY2(run.code == 0, qPrintable(describe(run)));
        QVERIFY2(run.out.contains("Keine Berechtigungsprüfung fällig"), qPrintable(describe(run)));

        // A surplus argument is a usage error here too.
        run = home.run({"review-status", "extra"}, {});
        QCOMPARE(run.code, 2);
    }
};

QTEST_MAIN(TestLockwardenCtl)
#include "tst_lockwardenctl.moc"
