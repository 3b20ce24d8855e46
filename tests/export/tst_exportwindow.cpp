// The export command of the real main window, offscreen, against three stand-in lock boxes on
// 127.0.0.1 over HTTPS and one host that never answers: the file dialog, the format by file
// name, the progress box over the disabled window, the documents read back (the PDF through
// pdftotext), the messages, a cancelled dialog and targets that cannot be written.
#include "ExportTestTools.h"
#include "ExportWindowSupport.h"
#include "TestSupport.h"

#include "ui/lwMessageBox.h"
#include "util/Utils.h"

#include <QProgressBar>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace ExportTest;
using namespace ExportWindow;

namespace {

const QString okText = QStringLiteral("Die Datei wurde erfolgreich gespeichert");
const QString failText = QStringLiteral("Die Datei konnte leider nicht gespeichert werden");
const QStringList serverNames = {QStringLiteral("Tresorraum Süd"), QStringLiteral("Kasse Öhringen"),
                                 QStringLiteral("Archiv <Nord> & Co")};

// A loopback port nobody listens on.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Watches the export while it runs: whether the progress box was up, and whether the window
// was enabled at any moment the box was visible.
class ExportWatch {
public:
    explicit ExportWatch(QWidget *window) {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, window] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<lwMessageBox *>(top);
                auto *bar = box ? box->findChild<QProgressBar *>("progressBar") : nullptr;
                if (!box || !box->isVisible() || !bar || !bar->isVisible())
                    continue;
                progressSeen = true;
                enabledDuringProgress |= window->isEnabled();
            }
        });
        m_timer.start();
    }
    bool progressSeen = false;
    bool enabledDuringProgress = false;

private:
    QTimer m_timer;
};

} // namespace

class TestExportWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void pdfOfOnlineSystems();
    void formatByFileName_data();
    void formatByFileName();
    void csvMatchesTheBoxes();
    void cancelledDialog();
    void unwritableTarget_data();
    void unwritableTarget();
    void exportNeverReadsTheLocks();

private:
    // Runs the export command, answering the dialog with `path` and the closing message.
    QList<lwMessageBox::Answered> exportTo(const QString &path);

    LockboxSim m_sim;
    std::unique_ptr<lwStudioMainForm> m_window;
    QTemporaryDir m_dir;
};

void TestExportWindow::initTestCase() {
    LwTest::isolateSettings();
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.boxes = 3;
    options.arguments = {"--members", "30"};
    QVERIFY2(m_sim.start(options), qPrintable(m_sim.errorString()));
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_sim.configure({{"serverName", serverNames[i]}}, i));
    // Box 1 has two locks' worth of rights for a member with a personnel number beyond 32
    // bits, and an inactive member that must not be documented.
    QVERIFY(m_sim.exec(1, "INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, ACTIVE, "
                          "PERSNUMBER, LOCKUSER, PASSWORD) VALUES "
                          "(901, 'Weißmüller', 'Jürgen', '', 0, 1, 6000000123, 77, 'x'), "
                          "(902, 'Zöllner', 'Inge', '', 0, 0, 902, 78, 'x')"));
    QVERIFY(m_sim.exec(1, "INSERT INTO RIGHTS (MEMBERS_ID, RIGHTID) VALUES (901, 2), (901, 10), "
                          "(901, 103), (901, 108), (902, 2)"));

    storeFleet(m_sim, 3, {QStringLiteral("127.0.0.1:%1").arg(closedPort())});
    m_window = openWindow();
    QVERIFY(m_window);
    QTRY_VERIFY_WITH_TIMEOUT(online(*m_window, 3), 60000);
    QCOMPARE(m_window->connections.size(), 4);
    QVERIFY(!m_window->connections[3]->connection->status()->ready());
}

void TestExportWindow::init() {
    lwMessageBox::clearAnswers();
}

void TestExportWindow::cleanup() {
    QCOMPARE(lwMessageBox::pendingAnswers(), 0);
    lwMessageBox::clearAnswers();
    QVERIFY(m_window->isEnabled());
}

void TestExportWindow::cleanupTestCase() {
    m_window.reset();
}

QList<lwMessageBox::Answered> TestExportWindow::exportTo(const QString &path) {
    lwMessageBox::takeAnswered();
    if (!path.isEmpty())
        lwMessageBox::setNextAnswer(1);
    const auto seen = answerSaveDialog(path);
    m_window->lwPdf();
    if (!seen->shown)
        qWarning("the export showed no file dialog");
    return lwMessageBox::takeAnswered();
}

void TestExportWindow::pdfOfOnlineSystems() {
    const QString path = m_dir.filePath("Übersicht.pdf");
    ExportWatch watch(m_window.get());
    const auto answered = exportTo(path);
    QCOMPARE(answered.size(), 1);
    QCOMPARE(answered[0].header, QStringLiteral("Speichern"));
    QCOMPARE(answered[0].message, okText);
    QCOMPARE(answered[0].icon, int(lwMessageBox::IconWorking));
    QCOMPARE(answered[0].buttons, int(lwMessageBox::ButtonsOk));

    QVERIFY(watch.progressSeen);
    QVERIFY(!watch.enabledDuringProgress);
    QVERIFY(m_window->isEnabled());
    QCOMPARE(Configurations::instance().loadHostDirectory(), m_dir.path());

    QVERIFY(readAll(path).startsWith("%PDF-"));
    // LW_EXPORT_PAGES=<dir> keeps the PDF and its rendered pages for a look.
    const QString keep = qEnvironmentVariable("LW_EXPORT_PAGES");
    if (!keep.isEmpty())
        QFile::copy(path, keep + "/export.pdf");
    const QString text = pdfText(path);
    QVERIFY2(!text.isNull(), "pdftotext could not read the export");
    QVERIFY(text.contains("Lockwarden Export"));
    for (const QString &name : serverNames)
        QVERIFY2(text.contains(name), qPrintable(name));
    for (const char *label :
         {"Bezeichnung", "Schlossbezeichnung", "Display Text", "Zeitverzögerung Schloss 1",
          "4-Augen Öffnung", "Keine Trivialcodes", "Personalnummern"})
        QVERIFY2(text.contains(QString::fromUtf8(label)), label);
    QVERIFY(text.contains(QStringLiteral("Weißmüller, Jürgen")));
    QVERIFY(text.contains("6000000123"));
    QVERIFY(text.contains(QStringLiteral("Code, Fernfreigabe")));
    QVERIFY(!text.contains(QStringLiteral("Zöllner, Inge")));
    // Every active member's name of every box, umlauts included. Long names wrap inside their
    // cell (pdftotext joins a name broken after a hyphen without it): the comparison ignores
    // white space and hyphens.
    const auto squeezed = [](QString t) { return t.remove(QRegularExpression("[\\s-]")); };
    const QString flat = squeezed(text);
    for (int box = 0; box < 3; ++box) {
        const auto rows = m_sim.query(box, "SELECT LASTNAME || ', ' || FIRSTNAME FROM MEMBERS "
                                           "WHERE ACTIVE <> 0");
        QVERIFY(rows.size() >= 10);
        for (const QVariantList &row : rows) {
            const QString name = row.value(0).toString();
            QVERIFY2(flat.contains(squeezed(name)), qPrintable(name));
        }
    }

    // The pages render.
    const QString pages = keep.isEmpty() ? m_dir.filePath("page") : keep + "/page";
    QVERIFY(renderPages(path, pages));
    QVERIFY(QFileInfo(pages + "-1.png").size() > 1000);
}

void TestExportWindow::formatByFileName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("head");
    const QByteArray pdf = "%PDF-";
    const QByteArray html = "<table style='border-style:solid;border-width:0px;'><tr "
                            "bgcolor='#ffffff'><td><font color=BLACK size=6>Lockwarden Export";
    const QByteArray csv = "Lockwarden Export\t\nBezeichnung\tHost\tSchl\xC3\xB6sser\tVersion\t"
                           "Denvaro\tRA-Vor\t\n";
    QTest::newRow(".HTML") << "Export.HTML" << html;
    QTest::newRow(".htm") << "export.htm" << html;
    QTest::newRow(".csv") << "liste.csv" << csv;
    QTest::newRow(".pdf.csv") << "x.pdf.csv" << csv;
    QTest::newRow(".PDF") << "bericht.PDF" << pdf;
    QTest::newRow("no extension") << "ohne Endung" << pdf;
    QTest::newRow(".csv.txt") << "x.csv.txt" << pdf;
}

void TestExportWindow::formatByFileName() {
    QFETCH(QString, name);
    QFETCH(QByteArray, head);
    const QString path = m_dir.filePath(name);
    QFile::remove(path);
    const auto answered = exportTo(path);
    QCOMPARE(answered.size(), 1);
    QCOMPARE(answered[0].message, okText);
    const QByteArray bytes = readAll(path);
    QVERIFY2(bytes.startsWith(head), bytes.left(200).constData());
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    if (head.startsWith("<table")) {
        // Names from the locks are escaped, never markup.
        QVERIFY(bytes.contains("Archiv &lt;Nord&gt; &amp; Co"));
        QVERIFY(!bytes.contains("<Nord>"));
    }
}

void TestExportWindow::csvMatchesTheBoxes() {
    const QString path = m_dir.filePath("boxen.csv");
    QCOMPARE(exportTo(path).value(0).message, okText);
    const QString csv = QString::fromUtf8(readAll(path));
    const QStringList lines = csv.split('\n');

    // The overview has the three online systems in list order; the silent host is left out.
    const qsizetype header =
        lines.indexOf("Bezeichnung\tHost\tSchlösser\tVersion\tDenvaro\tRA-Vor\t");
    QCOMPARE(header, 1);
    for (int i = 0; i < 3; ++i) {
        const LwStatusValues s = m_window->connections[i]->connection->status()->values();
        QCOMPARE(lines.value(header + 1 + i),
                 QStringLiteral("%1\t127.0.0.1\t%2\t%3\t%4\t%5\t")
                     .arg(serverNames[i])
                     .arg(s.numberOfLocks)
                     .arg(s.version, Utils::controllerVariantName(s.dvVersion))
                     .arg(s.ipboxVersion));
    }
    QCOMPARE(lines.value(header + 4), serverNames[0] + "\t");
    QCOMPARE(lines.value(header + 5), QStringLiteral("Einstellung\tWert\t"));

    // Each box's section (from its name row to the next one) holds its active members, with
    // personnel number and name, exactly once, and none of its inactive ones.
    for (int box = 0; box < 3; ++box) {
        const qsizetype from = lines.indexOf(serverNames[box] + "\t", header + 4);
        const qsizetype to =
            box < 2 ? lines.indexOf(serverNames[box + 1] + "\t", from + 1) : lines.size();
        QVERIFY(from > header && to > from);
        const QStringList section = lines.mid(from, to - from);
        const auto rows = m_sim.query(box, "SELECT PERSNUMBER, LASTNAME, FIRSTNAME, ACTIVE "
                                           "FROM MEMBERS ORDER BY ID");
        QVERIFY(rows.size() >= 30);
        for (const QVariantList &row : rows) {
            const QString start = QStringLiteral("%1\t%2, %3\t")
                                      .arg(row[0].toLongLong())
                                      .arg(row[1].toString(), row[2].toString());
            const auto found = std::count_if(section.begin(), section.end(),
                                             [&](const QString &l) { return l.startsWith(start); });
            QCOMPARE(found, row[3].toInt() != 0 ? 1 : 0);
        }
    }
    QVERIFY(lines.contains(QStringLiteral("6000000123\tWeißmüller, Jürgen\t77\tCode, Fernfreigabe\t"
                                          "Chipkarte, 2 Augen Öffnung\t\t")));
}

void TestExportWindow::cancelledDialog() {
    QTemporaryDir start;
    Configurations::instance().setLoadHostDirectory(start.path());
    lwMessageBox::takeAnswered();
    const auto seen = answerSaveDialog(QString());
    m_window->lwPdf();
    QVERIFY(seen->shown);
    QCOMPARE(seen->caption, QStringLiteral("Export Schlossinformationen"));
    QCOMPARE(seen->directory, start.path());
    QCOMPARE(seen->filters,
             QStringList({"PDF Datei (*.pdf)", "HTML Datei (*.html)", "CSV Datei (*.csv)"}));
    QVERIFY(lwMessageBox::takeAnswered().isEmpty());
    QCOMPARE(Configurations::instance().loadHostDirectory(), start.path());
    QVERIFY(entries(start.path()).isEmpty());
    QVERIFY(m_window->isEnabled());
}

void TestExportWindow::unwritableTarget_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("existing");
    QTest::newRow("pdf, missing directory") << "fehlt/x.pdf" << false;
    QTest::newRow("csv, missing directory") << "fehlt/x.csv" << false;
    QTest::newRow("pdf, disk full over an existing file") << "alt.pdf" << true;
    QTest::newRow("html, disk full over an existing file") << "alt.html" << true;
}

void TestExportWindow::unwritableTarget() {
    QFETCH(QString, name);
    QFETCH(bool, existing);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QByteArray old = "voriger Export\n";
    if (existing)
        QVERIFY(writeAll(path, old));

    QList<lwMessageBox::Answered> answered;
    {
        // Set only while the export runs; the documents are far larger than this.
        std::unique_ptr<FileSizeLimit> limit;
        if (existing) {
            limit = std::make_unique<FileSizeLimit>(4096);
            QVERIFY(limit->active());
        }
        answered = exportTo(path);
    }
    QCOMPARE(answered.size(), 1);
    QCOMPARE(answered[0].header, QStringLiteral("Speichern"));
    QCOMPARE(answered[0].message, failText);
    QCOMPARE(answered[0].icon, int(lwMessageBox::IconError));
    QCOMPARE(answered[0].buttons, int(lwMessageBox::ButtonsCancel));
    QVERIFY(m_window->isEnabled());
    if (existing) {
        QCOMPARE(readAll(path), old);
        QCOMPARE(entries(dir.path()), QStringList{QFileInfo(name).fileName()});
    } else {
        QVERIFY(entries(dir.path()).isEmpty());
        QVERIFY(!QFileInfo::exists(dir.filePath("fehlt")));
    }
}

void TestExportWindow::exportNeverReadsTheLocks() {
    // Box 2's cached list is dropped without asking the poller for a new one.
    LockwardenConnection *dropped = m_window->connections[2]->connection;
    dropped->invalidateMembers();
    QList<int> before;
    for (int box = 0; box < 3; ++box)
        before << m_sim.requestCount(box);

    const QString path = m_dir.filePath("ohne-lesen.csv");
    QCOMPARE(exportTo(path).value(0).message, okText);
    for (int box = 0; box < 3; ++box)
        QCOMPARE(m_sim.requestCount(box), before[box]);

    // The system without a cached list ends with its settings: no member table.
    const QStringList lines = QString::fromUtf8(readAll(path)).split('\n');
    const qsizetype name = lines.lastIndexOf(serverNames[2] + "\t");
    QVERIFY(name > 0);
    QCOMPARE(lines.value(name + 1), QStringLiteral("Einstellung\tWert\t"));
    QVERIFY(lines.value(name + 30).startsWith("Personalnummern\t"));
    QCOMPARE(lines.mid(name + 31), QStringList{""});

    dropped->status()->changed = true; // the poller loads the list again
    QTRY_VERIFY_WITH_TIMEOUT(online(*m_window, 3), 60000);
}

QTEST_MAIN(TestExportWindow)
#include "tst_exportwindow.moc"
