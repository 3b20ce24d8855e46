// The window "Protokoll der Konsole" and the auditors' command line: a table of tampering cases
// (a field edited, a line removed or repeated, two lines swapped, a file truncated mid-line, a
// rotated file missing …) with the verdict and line from the verifier, from the window's
// "Kette prüfen" and from `lockwarden-studio --verify-audit` run without a display; the
// window's filters; and the export of the filtered table to CSV, HTML and PDF.
#include "../export/ExportTestTools.h"
#include "AuditTestTools.h"
#include "TestSupport.h"

#include "ui/AuditViewer.h"
#include "ui/FileDialogs.h"
#include "ui/lwMessageBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace AuditTest;

namespace {

// Looks a widget up by object name among all descendants of the window. qFatal ends the whole run
// when the name is absent, so a renamed widget shows up as that message rather than as a null
// pointer dereferenced later.
template <typename T> T *part(QWidget *window, const char *name) {
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s in the window", name);
    return found;
}

// The -1 default is what a run that did not finish in time, or did not exit normally, gets back as
// an empty result; a comparison of status against 0 or 1 then fails.
struct CommandResult {
    int status = -1;
    QString output;
};

// The console run for auditors: no display, no platform plugin chosen.
CommandResult runConsole(const QStringList &arguments, const QString &dataHome = QString()) {
    QProcess console;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // Only when a data home is given does the console look for its own trail below it. tampering
    // passes its files explicitly and leaves the variable as inherited.
    if (!dataHome.isEmpty())
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    console.setProcessEnvironment(environment);
    console.start(QStringLiteral(LW_CONSOLE), arguments);
    // Sixty seconds at most; a hang or a crash yields the default result with status -1.
    if (!console.waitForFinished(60000) || console.exitStatus() != QProcess::NormalExit)
        return {};
    // Only standard output is kept. Callers check its first line, "OK: …" or "BROKEN: …", together
    // with the exit code.
    return {console.exitCode(), QString::fromLocal8Bit(console.readAllStandardOutput())};
}

// Noon UTC on the given day of one fixed month. In a time zone less than twelve hours from UTC the
// local date is the same day, and filters() relies on that when it converts to local dates for the
// date fields.
QDateTime noon(int day) {
    return QDateTime(QDate(2024, 3, day), QTime(12, 0), Qt::UTC);
}

// The detail is "n=<number>", and shown() strips the first two characters to get the number back.
// consoleUser 4711 and osUser "kasse" are the values the CSV check expects in the second and third
// columns.
AuditEntry at(int day, const char *action, const QString &system, const QString &server,
              qint64 pers, qint64 lockUser, int number) {
    AuditEntry entry = AuditEntry::of(action)
                           .onSystem(system, server)
                           .withPerson(pers, lockUser)
                           .withCode(0)
                           .withDetail(QStringLiteral("n=%1").arg(number));
    entry.time = noon(day);
    entry.consoleUser = 4711;
    entry.osUser = QStringLiteral("kasse");
    return entry;
}

// Six entries over three days, two lock systems, two people, several actions.
QList<AuditEntry> sample() {
    // Two lock systems, on ports 4433 and 4434. Entry 4 names a third address with no server name,
    // and entry 5 names no system at all. "Kasse <Süd>" carries angle brackets and an umlaut, so
    // the HTML and PDF exports have something to escape and encode.
    const QString nord = QStringLiteral("127.0.0.1:4433");
    const QString sued = QStringLiteral("127.0.0.1:4434");
    return {
        at(1, AuditAction::remoteRelease, nord, "Tresor Nord", 777001, 81, 1),
        at(1, AuditAction::lockUserDelete, sued, "Kasse <Süd>", 777002, 12, 2),
        at(2, AuditAction::remoteRelease, sued, "Kasse <Süd>", 777001, 42, 3),
        at(2, AuditAction::certificateTrust, "127.0.0.1:4435", "", 0, 0, 4),
        at(3, AuditAction::exportWritten, "", "", 0, 0, 5),
        at(3, AuditAction::remoteReleaseAll, nord, "Tresor Nord", 555, 7, 6),
    };
}

// The numbers of the entries the window's table shows, top to bottom.
QStringList shown(AuditViewer &viewer) {
    // Reads the model behind the table view, so it counts only the rows left after filtering, in
    // display order; for the detail "n=3", mid(2) gives "3".
    const QAbstractItemModel *model = part<QTableView>(&viewer, "tableViewEntries")->model();
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, AuditTableModel::Detail).data().toString().mid(2);
    return out;
}

} // namespace

// Qt Test calls initTestCase once, then init before and cleanup after every function and every
// data row, so the queued dialog answers are reset and checked for each row.
class TestAuditViewer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void tampering_data();
    void tampering();
    void commandLineOwnTrail();
    void filters_data();
    void filters();
    void exportTable_data();
    void exportTable();
};

void TestAuditViewer::initTestCase() {
    LwTest::isolateSettings();
}

void TestAuditViewer::init() {
    // Otherwise answers queued by a row that failed early would be taken by the next row's
    // dialogs.
    lwMessageBox::clearAnswers();
    FileDialogs::clearAnswers();
}

void TestAuditViewer::cleanup() {
    // Every answer a row queued must have been used; an answer for a dialog the window never
    // opened fails the row here.
    QCOMPARE(lwMessageBox::pendingAnswers(), 0);
    QCOMPARE(FileDialogs::pendingAnswers(), 0);
}

void TestAuditViewer::tampering_data() {
    QTest::addColumn<QString>("tamper");
    // A file of -1 picks the last file in the list chainFiles returns, and a line of 0 stands for
    // that file's last line; problem holds the expected AuditVerdict value as an int, and the
    // intact row uses neither file nor line.
    QTest::addColumn<int>("file"); // index into the files before tampering; -1 the last
    QTest::addColumn<int>("line"); // 0: the last line of that file
    QTest::addColumn<int>("problem");
    QTest::newRow("intact") << "" << 0 << 0 << int(AuditVerdict::None);
    QTest::newRow("a field edited") << "edit" << 1 << 2 << int(AuditVerdict::Changed);
    QTest::newRow("a field edited, its own hash made anew")
        << "edit+reseal" << 1 << 3 << int(AuditVerdict::Unlinked);
    QTest::newRow("the last line edited") << "edit last" << -1 << 0 << int(AuditVerdict::Changed);
    QTest::newRow("a line removed") << "remove" << 1 << 2 << int(AuditVerdict::Unlinked);
    QTest::newRow("two lines swapped") << "swap" << 1 << 2 << int(AuditVerdict::Unlinked);
    QTest::newRow("a line repeated") << "repeat" << 1 << 3 << int(AuditVerdict::Unlinked);
    QTest::newRow("not an entry") << "garbage" << 0 << 3 << int(AuditVerdict::Malformed);
    // The cut goes through the last file's last line, and that is the line expected.
    QTest::newRow("the file truncated mid-line") << "truncate" << -1 << 0 << int(AuditVerdict::Cut);
    QTest::newRow("a rotated file missing")
        << "drop file 1" << 2 << 1 << int(AuditVerdict::Unlinked);
    QTest::newRow("the oldest file missing")
        << "drop file 0" << 1 << 1 << int(AuditVerdict::Unlinked);
}

// Every case is found by the verifier, named by the window and by the command line alike.
void TestAuditViewer::tampering() {
    QFETCH(QString, tamper);
    QFETCH(int, file);
    QFETCH(int, line);
    QFETCH(int, problem);
    QTemporaryDir dir;
    {
        // The log has its own scope, so it is destroyed and its files closed before they are read
        // and changed.
        AuditLog log(dir.path());
        // With rotation at 1500 bytes the twelve entries spread over several files; the data rows
        // name file indices 1 and 2, so at least three are demanded.
        log.setRotationBytes(1500);
        for (int i = 1; i <= 12; ++i)
            QCOMPARE(log.record(numbered(i)), 0);
    }
    const QStringList before = AuditLog::chainFiles(dir.path());
    QVERIFY2(before.size() >= 3, qPrintable(before.join(' ')));
    const QString target = before.at(file < 0 ? before.size() - 1 : file);
    QList<QByteArray> text = lines(target);
    QVERIFY(text.size() >= 3);
    if (line == 0)
        line = int(text.size());

    // Flips the outcome from ok to failed. The lambda takes its argument by value, so replace
    // changes a copy, which is returned.
    const auto edited = [](QByteArray l) {
        return l.replace("\"outcome\":\"ok\"", "\"outcome\":\"failed\"");
    };
    if (tamper == "edit") {
        text[1] = edited(text[1]);
    } else if (tamper == "edit+reseal") {
        text[1] = resealed(edited(text[1]));
    } else if (tamper == "edit last") {
        text.last() = edited(text.last());
    } else if (tamper == "remove") {
        text.removeAt(1);
    } else if (tamper == "swap") {
        text.swapItemsAt(1, 2);
    } else if (tamper == "repeat") {
        text.insert(1, text[1]);
    } else if (tamper == "garbage") {
        text[2] = "{\"hallo\":1}";
    }
    // Truncation and dropping act on the files themselves, and every other case writes the changed
    // lines back. An empty tamper writes nothing and leaves the chain as it was recorded.
    if (tamper == "truncate") {
        // The last 100 bytes go. The expected line is still the count taken before the cut, so the
        // cut has to fall inside the last line.
        const QByteArray bytes = readBytes(target);
        QVERIFY(writeBytes(target, bytes.left(bytes.size() - 100)));
    } else if (tamper.startsWith("drop file ")) {
        // mid(10) skips the ten characters of "drop file ", which leaves the index into the list
        // taken before tampering.
        QVERIFY(QFile::remove(before.at(tamper.mid(10).toInt())));
    } else if (!tamper.isEmpty()) {
        QVERIFY(writeLines(target, text));
    }
    // The files are listed again, so a dropped file is not passed on and the verifier meets the
    // gap.
    const QStringList files = AuditLog::chainFiles(dir.path());
    const bool intact = problem == AuditVerdict::None;

    const AuditVerdict verdict = AuditVerifier::verify(files);
    QCOMPARE(verdict.problem, problem);
    // An intact chain reports its count of entries; a broken one reports the file and the 1-based
    // line of the first fault.
    if (intact) {
        QCOMPARE(verdict.entries, 12);
    } else {
        QCOMPARE(verdict.file, target);
        QCOMPARE(verdict.line, line);
    }

    // The window opens on the same directory and checks it when its button is clicked. Its label
    // gives only the file name, while the command line gives the path as it was passed.
    AuditViewer viewer(dir.path());
    QTest::mouseClick(part<QPushButton>(&viewer, "pushButtonCheck"), Qt::LeftButton);
    const QString shownText = part<QLabel>(&viewer, "labelCheck")->text();
    if (intact)
        QCOMPARE(shownText, QStringLiteral("Protokoll unverändert"));
    else
        QVERIFY2(shownText.startsWith(QStringLiteral("Kette unterbrochen: %1, Zeile %2: ")
                                          .arg(QFileInfo(target).fileName())
                                          .arg(line)),
                 qPrintable(shownText));

    // The same files go on the command line: exit 0 for intact, 1 for broken.
    const CommandResult run = runConsole(QStringList{"--verify-audit"} + files);
    QCOMPARE(run.status, intact ? 0 : 1);
    const QString first = run.output.section('\n', 0, 0);
    if (intact)
        QCOMPARE(first, QStringLiteral("OK: 12 entries"));
    else
        QVERIFY2(first.startsWith(QStringLiteral("BROKEN: %1 line %2: ").arg(target).arg(line)),
                 qPrintable(run.output));
}

// Without files the command line checks the console's own trail in its data location.
void TestAuditViewer::commandLineOwnTrail() {
    QTemporaryDir home;
    {
        // The trail goes below home, and runConsole points XDG_DATA_HOME at home, so the console
        // finds it with no files on its command line.
        AuditLog log(home.filePath("lockwarden-studio"));
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(log.record(numbered(i)), 0);
    }
    CommandResult run = runConsole({"--verify-audit"}, home.path());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.output.section('\n', 0, 0), QStringLiteral("OK: 3 entries"));
    // With Qt's own options the window's application object answers, and opens no window.
    run = runConsole({"-platform", "offscreen", "--verify-audit"}, home.path());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.output.section('\n', 0, 0), QStringLiteral("OK: 3 entries"));

    // The current file becomes one line holding an empty JSON object, which is no valid entry:
    // exit 1 and a BROKEN line.
    QVERIFY(QFile::remove(home.filePath("lockwarden-studio/audit.jsonl")));
    QVERIFY(writeBytes(home.filePath("lockwarden-studio/audit.jsonl"), "{}\n"));
    run = runConsole({"--verify-audit"}, home.path());
    QCOMPARE(run.status, 1);
    QVERIFY2(run.output.startsWith("BROKEN: "), qPrintable(run.output));
}

void TestAuditViewer::filters_data() {
    QTest::addColumn<int>("fromDay"); // 0: as the window opened (the first entry's day)
    QTest::addColumn<int>("toDay");   // 0: as the window opened (today)
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("person");
    // numbers are the detail numbers from sample() that the table should show, in order.
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("no filter") << 0 << 0 << ""
                               << ""
                               << "" << QStringList{"1", "2", "3", "4", "5", "6"};
    // Day 2 holds entries 3 and 4 only.
    QTest::newRow("one day") << 2 << 2 << ""
                             << ""
                             << "" << QStringList{"3", "4"};
    QTest::newRow("from the second day") << 2 << 0 << ""
                                         << ""
                                         << "" << QStringList{"3", "4", "5", "6"};
    QTest::newRow("up to the first day") << 0 << 1 << ""
                                         << ""
                                         << "" << QStringList{"1", "2"};
    // Entry 6 is remoteReleaseAll, another action, so only entries 1 and 3 remain.
    QTest::newRow("one action") << 0 << 0 << AuditAction::remoteRelease << ""
                                << "" << QStringList{"1", "3"};
    // "kasse" matches the server name "Kasse <Süd>" of entries 2 and 3 and no other entry,
    // although every entry's osUser is "kasse": the system filter does not look at that field.
    QTest::newRow("system by server name, any case") << 0 << 0 << ""
                                                     << "kasse"
                                                     << "" << QStringList{"2", "3"};
    // A port is matched within the address: 4433 belongs to Tresor Nord, on entries 1 and 6.
    QTest::newRow("system by port") << 0 << 0 << ""
                                    << "4433"
                                    << "" << QStringList{"1", "6"};
    QTest::newRow("person by personnel number") << 0 << 0 << ""
                                                << ""
                                                << "777001" << QStringList{"1", "3"};
    // 42 is entry 3's lock user number, and no other entry has it in either person field.
    QTest::newRow("person by lock user number") << 0 << 0 << ""
                                                << ""
                                                << "42" << QStringList{"3"};
    // The upper-case NORD still matches "Tresor Nord". Of entries 1 and 3, which pass the action
    // and person filters, only entry 1 is on that system.
    QTest::newRow("all at once") << 1 << 3 << AuditAction::remoteRelease << "NORD"
                                 << "777001" << QStringList{"1"};
    // No entry has this action, yet the combo box must still offer it, or the index check in
    // filters() fails.
    QTest::newRow("nothing passes") << 0 << 0 << AuditAction::staffLoad << ""
                                    << "" << QStringList{};
}

void TestAuditViewer::filters() {
    QFETCH(int, fromDay);
    QFETCH(int, toDay);
    QFETCH(QString, action);
    QFETCH(QString, system);
    QFETCH(QString, person);
    QFETCH(QStringList, numbers);
    QTemporaryDir dir;
    QVERIFY(writeTrail(dir.filePath(AuditLog::currentFileName()), sample()));
    AuditViewer viewer(dir.path());
    // On opening, the from date is the first entry's local day and the to date is today.
    QCOMPARE(part<QDateEdit>(&viewer, "dateEditFrom")->date(), noon(1).toLocalTime().date());
    QCOMPARE(part<QDateEdit>(&viewer, "dateEditTo")->date(), QDate::currentDate());

    // A 0 leaves that date as the window set it.
    if (fromDay)
        part<QDateEdit>(&viewer, "dateEditFrom")->setDate(noon(fromDay).toLocalTime().date());
    if (toDay)
        part<QDateEdit>(&viewer, "dateEditTo")->setDate(noon(toDay).toLocalTime().date());
    auto *actions = part<QComboBox>(&viewer, "comboBoxAction");
    QCOMPARE(actions->itemText(0), QStringLiteral("Alle Aktionen"));
    // The item is chosen by its data. The empty action of most rows has to be found too, so
    // choosing "all actions" goes the same way as choosing one action.
    actions->setCurrentIndex(actions->findData(action));
    QVERIFY(actions->currentIndex() >= 0);
    // keyClicks types one character at a time, so the filters see the text as typed into the
    // editor rather than set directly.
    QTest::keyClicks(part<QLineEdit>(&viewer, "lineEditSystem"), system);
    QTest::keyClicks(part<QLineEdit>(&viewer, "lineEditPerson"), person);

    QCOMPARE(shown(viewer), numbers);
    // The count label sets the shown rows against all six entries, for example "2 von 6 Einträgen"
    // for a single action.
    QCOMPARE(part<QLabel>(&viewer, "labelCount")->text(),
             QStringLiteral("%1 von 6 Einträgen").arg(numbers.size()));
}

void TestAuditViewer::exportTable_data() {
    QTest::addColumn<QString>("suffix");
    QTest::newRow("CSV") << "csv";
    QTest::newRow("HTML") << "html";
    QTest::newRow("PDF") << "pdf";
}

// The filtered table goes out through the export's writers; the export itself is recorded.
void TestAuditViewer::exportTable() {
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    QVERIFY(writeTrail(dir.filePath(AuditLog::currentFileName()), sample()));
    AuditViewer viewer(dir.path());
    // The filter on personnel number 777001 leaves entries 1 and 3; the export has to write those
    // two, not the whole trail.
    QTest::keyClicks(part<QLineEdit>(&viewer, "lineEditPerson"), "777001");
    QCOMPARE(shown(viewer), QStringList({"1", "3"}));

    const QString target = dir.filePath("Protokoll." + suffix);
    // The save dialog is answered with this path and the message box with 1; cleanup() fails the
    // row if either answer is left over.
    FileDialogs::setNextFileName(target);
    lwMessageBox::setNextAnswer(1);
    QTest::mouseClick(part<QPushButton>(&viewer, "pushButtonExport"), Qt::LeftButton);
    // Exactly one message box, the success message, and exactly one file dialog, with its caption.
    const auto asked = lwMessageBox::takeAnswered();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].message, QStringLiteral("Die Datei wurde erfolgreich gespeichert"));
    const QList<FileDialogs::Asked> dialogs = FileDialogs::takeAsked();
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs[0].caption, QStringLiteral("Protokoll exportieren"));

    // The time cell comes from the model's own text for entry 1, so the comparison holds whatever
    // local time format the machine uses.
    const QString expectedRow1 = AuditTableModel::text(sample()[0], AuditTableModel::Time);
    if (suffix == "csv") {
        // With empty parts skipped, a header and two rows remain. Fields are separated by tabs,
        // and every line ends with one.
        const QStringList rows =
            QString::fromUtf8(readBytes(target)).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], QStringLiteral("Zeit\tKonsole\tBenutzer\tAktion\tSystem\tServername\t"
                                         "Personalnummer\tSchlossbenutzer\tErgebnis\tDetails\t"));
        QCOMPARE(rows[1], expectedRow1 + QStringLiteral("\t4711\tkasse\tFernfreigabe\t"
                                                        "127.0.0.1:4433\tTresor Nord\t777001\t81\t"
                                                        "erfolgreich\tn=1\t"));
        // The third row is entry 3, on the Süd system with lock user 42.
        QVERIFY(rows[2].contains("\tKasse <Süd>\t777001\t42\t"));
    } else if (suffix == "html") {
        const QString html = QString::fromUtf8(readBytes(target));
        QVERIFY(html.contains("Protokoll der Konsole"));
        // The HTML escapes the server name's angle brackets, and the raw form must not appear at
        // all.
        QVERIFY(html.contains("Kasse &lt;Süd&gt;"));
        QVERIFY(!html.contains("<Süd>"));
        QVERIFY(html.contains("Tresor Nord"));
        // 777002 belongs to entry 2, which the filter hid.
        QVERIFY(!html.contains("777002"));
    } else {
        // Narrow columns may wrap a cell's text: compared without white space.
        const QString text = ExportTest::pdfText(target).remove(QRegularExpression("\\s"));
        QVERIFY2(text.contains("ProtokollderKonsole") && text.contains("TresorNord") &&
                     text.contains("Kasse<Süd>") && text.contains("777001"),
                 qPrintable(text));
        QVERIFY(!text.contains("777002"));
    }

    // The export is recorded in the process's own trail, the log instance's directory, not in the
    // directory being viewed. Its last entry names the file, the suffix and the two entries
    // written.
    const QList<AuditEntry> console = entries(AuditLog::instance().directory());
    QVERIFY(!console.isEmpty());
    QCOMPARE(console.last().action, QString(AuditAction::auditExport));
    QCOMPARE(console.last().outcome, QString(AuditAction::ok));
    QCOMPARE(console.last().detail,
             QStringLiteral("file=%1 format=%2 entries=2").arg(target, suffix));
}

QTEST_MAIN(TestAuditViewer)
#include "tst_auditviewer.moc"
