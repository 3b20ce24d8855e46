// "Soll-Zustand abgleichen..." through the real main window against stand-in boxes: the fleet
// saved as it is plans to nothing; an edited file shows its changes per system and person with
// filters and counts; "Übernehmen" asks once with the counts, writes what the plan says (the
// boxes' databases hold it), fills a result per change and plans again to "Keine
// Abweichungen"; declining the question writes nothing; a malformed file names line and column.
#include "AdminTestSupport.h"
#include "TestSupport.h"
#include "ui/DesiredStateWindow.h"
#include "ui/FileDialogs.h"
#include "ui/lwStudioMainForm.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace AdminTest;

// The slots share one m_sim, one main window and one temporary directory, all set up in
// initTestCase. QtTest runs private slots in declaration order, so
// editedFileIsShownFilteredAndApplied is the only slot that writes to the boxes, and it runs last.
// The earlier slots therefore still see the fleet exactly as it was started.
class TestDesiredStateWindow : public QObject {
    Q_OBJECT

private:
    // Two boxes over HTTPS, each started with 12 members. Their databases are read directly to
    // check what applyPlan wrote.
    LockboxSim m_sim;
    std::unique_ptr<lwStudioMainForm> m_window;
    // Holds every file the slots write: snapshots, the malformed file and the exported plan. Each
    // snapshot reuses the name ist.csv, so a later snapshot overwrites the earlier one.
    QTemporaryDir m_dir;

    // Finds the menu action by object name and triggers it, then returns the window it opened as a
    // child of the main window. It returns null when the action is missing, so callers check the
    // result.
    DesiredStateWindow *openDesiredState() {
        auto *action = m_window->findChild<QAction *>("actionSollZustand");
        if (!action)
            return nullptr;
        action->trigger();
        return m_window->findChild<DesiredStateWindow *>();
    }

    // Queues the file name and the "Speichern" answer before calling saveCurrentState. The file
    // dialog and the question it raises are then answered without a user.
    QString snapshotFile(DesiredStateWindow *window) {
        const QString name = m_dir.filePath(QStringLiteral("ist.csv"));
        FileDialogs::setNextFileName(name);
        lwMessageBox::setNextAnswer(1); // "Speichern"
        window->saveCurrentState();
        return name;
    }

    // Reads one column of the MEMBERS row with the given PERSNUMBER on box index box. The name is
    // put into the SQL unquoted, so it must be a real column name such as "ACTIVE".
    QVariant column(int box, qint64 pers, const char *name) {
        return m_sim.value(box, QStringLiteral("SELECT %1 FROM MEMBERS WHERE PERSNUMBER=%2")
                                    .arg(QLatin1String(name))
                                    .arg(pers));
    }

private slots:
    // Settings are isolated first, so hosts stored by the user or by other tests cannot leak in.
    // Both pinned hosts are stored before the window opens, because the window connects to the
    // stored hosts. If the wait fails, describe() prints the window's state as the message.
    void initTestCase() {
        LwTest::isolateSettings();
        LockboxSim::Options options;
        options.transport = LockboxSim::Https;
        options.boxes = 2;
        options.arguments = {"--members", "12"};
        QVERIFY2(m_sim.start(options), qPrintable(m_sim.errorString()));
        storeHosts({pinnedHost(m_sim, 0), pinnedHost(m_sim, 1)});
        m_window = GuiDriver::openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
        QVERIFY(m_window);
        QVERIFY2(waitSettled(m_window.get(), {true, true}), qPrintable(describe(m_window.get())));
    }
    // Clears the queued answers so none outlive this test case, then closes the main window while
    // the boxes are still running.
    void cleanupTestCase() {
        lwMessageBox::clearAnswers();
        FileDialogs::clearAnswers();
        m_window.reset();
    }

    // Closing the window removes it only later, so the lookup is retried until it is gone. Without
    // that wait, a later openDesiredState could find this old window instead of the new one.
    void reachedFromMenuAndToolButton() {
        auto *menu = m_window->findChild<QMenu *>("menuDatei");
        QVERIFY(menu);
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        QVERIFY2(texts.contains("Soll-Zustand abgleichen..."), qPrintable(texts.join('|')));
        auto *button = m_window->findChild<QToolButton *>("toolButtonDesiredState");
        QVERIFY(button);
        button->click();
        DesiredStateWindow *window = m_window->findChild<DesiredStateWindow *>();
        QVERIFY(window && window->isVisible());
        window->close();
        QTRY_VERIFY(!m_window->findChild<DesiredStateWindow *>());
    }

    // The plan holds 2 entries, yet none of them is a change. Both the status and the disabled
    // Apply button must follow from the changes alone, not from the plan's size.
    void snapshotPlansNothing() {
        DesiredStateWindow *window = openDesiredState();
        QVERIFY(window);
        const QString file = snapshotFile(window);
        QVERIFY(QFile::exists(file));
        QVERIFY(window->loadFile(file));
        QCOMPARE(window->statusText(), QStringLiteral("Keine Abweichungen"));
        QCOMPARE(window->plan().size(), 2);
        QVERIFY(!window->findChild<QPushButton *>("pushButtonApply")->isEnabled());
        window->close();
    }

    void malformedFileNamesLineAndColumn() {
        DesiredStateWindow *window = openDesiredState();
        const QString file = m_dir.filePath("kaputt.csv");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Personalnummer;Nachname;Vorname;Titel;Schlösser;Rechte;Gültig ab;Gültig bis\n"
                "12;A;B;;*;1:2;gestern;\n");
        f.close();
        QVERIFY(!window->loadFile(file));
        QVERIFY2(window->statusText().contains("Zeile 2, Spalte 7"),
                 qPrintable(window->statusText()));
        QVERIFY(window->plan().isEmpty());
        window->close();
    }

    void editedFileIsShownFilteredAndApplied() {
        DesiredStateWindow *window = openDesiredState();
        const QString file = snapshotFile(window);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The saved file ends its lines with CRLF. The edited file is joined with the same
        // separator, so only the intended edits differ from the snapshot.
        QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
        f.close();
        // Line 1 is the console's own login on box 0; lines 2 and 3 are other lock users.
        const qint64 gone = lines[2].section(';', 0, 0).toLongLong();
        const QString goneSystem = lines[2].section(';', 4, 4);
        const qint64 renamed = lines[3].section(';', 0, 0).toLongLong();
        lines[3] = QString::number(renamed) + ";Umbenannt;" + lines[3].section(';', 2);
        lines.removeAt(2);
        const QString box1 = hostOf(m_sim.tlsPort(1));
        // A person who is not on any box yet: number 888001 on box 1 with rights, and both
        // validity fields empty.
        lines.insert(1, "888001;Neu;Nina;;" + box1 + ";1:2 2:3;;");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines.join("\r\n").toUtf8());
        f.close();

        QVERIFY(window->loadFile(file));
        // The five shown changes are 1 added (888001), 1 changed (the renamed person), 1
        // deactivated (the removed line) and 2 exempt logins. The removed line is counted as
        // deactivated, not deleted.
        QCOMPARE(window->countsText(), QStringLiteral("1 hinzufügen · 0 reaktivieren · 1 ändern · "
                                                      "1 deaktivieren · 2 ausgenommen · 0 nicht "
                                                      "erreichbar"));
        QCOMPARE(window->shownChanges(), 5);
        // Filters: by action, by system, by person.
        auto *action = window->findChild<QComboBox *>("comboBoxAction");
        // The action filter alone leaves only the deactivation. Index 0 then resets it before the
        // next filter is tried.
        action->setCurrentIndex(action->findText("deaktivieren"));
        QCOMPARE(window->shownChanges(), 1);
        action->setCurrentIndex(0);
        // Filters combine, so each one is cleared before the next is set, and each count is
        // checked on its own.
        window->findChild<QLineEdit *>("lineEditSystem")->setText(box1);
        QCOMPARE(window->shownChanges(), 2); // the new person and box 1's exempt login
        window->findChild<QLineEdit *>("lineEditSystem")->clear();
        window->findChild<QLineEdit *>("lineEditPerson")->setText("Nina");
        QCOMPARE(window->shownChanges(), 1);
        window->findChild<QLineEdit *>("lineEditPerson")->clear();

        // The plan exported as CSV: a row per change, before and after readable.
        const QString exported = m_dir.filePath("plan.csv");
        // The file name and the "Speichern" answer are queued before exportPlan, as in
        // snapshotFile. The checks show tab-separated fields, a "Nachname: Neu; " before/after
        // text and "→" before the new value.
        FileDialogs::setNextFileName(exported);
        lwMessageBox::setNextAnswer(1); // "Speichern"
        window->exportPlan();
        QFile plan(exported);
        QVERIFY(plan.open(QIODevice::ReadOnly));
        const QString csv = QString::fromUtf8(plan.readAll());
        QVERIFY2(csv.contains("hinzufügen\t888001\t") && csv.contains("Nachname: Neu; ") &&
                     csv.contains("deaktivieren\t" + QString::number(gone) + "\t") &&
                     csv.contains("→ Umbenannt"),
                 qPrintable(csv));

        // Declined: nothing is written.
        lwMessageBox::setNextAnswer(0);
        // The question counts only the 3 real changes, not the 2 exempt logins. After declining,
        // nothing is applying and box 1 has no row for 888001.
        window->applyPlan();
        QCOMPARE(lwMessageBox::takeAnswered().last().message,
                 QStringLiteral("3 Änderungen auf 2 Schlössern übernehmen?"));
        QVERIFY(!window->isApplying());
        QCOMPARE(m_sim.value(1, "SELECT COUNT(*) FROM MEMBERS WHERE PERSNUMBER=888001").toInt(), 0);

        // Accepted: written, a result per change, planned again.
        lwMessageBox::setNextAnswer(1);
        // The spy is attached before applyPlan, so an applyEnded emitted quickly cannot be missed.
        // Applying to both boxes may take up to 60 s.
        QSignalSpy ended(window, &DesiredStateWindow::applyEnded);
        window->applyPlan();
        QVERIFY(ended.wait(60000));
        QVERIFY2(window->statusText().endsWith("Keine Abweichungen"),
                 qPrintable(window->statusText()));
        // The status first sums up the applied changes, then shows the result of planning again.
        QVERIFY(window->statusText().startsWith("3 von 3 Änderungen übernommen."));
        // Which box the removed person was on is only known from the saved file. Anything other
        // than box 1's host is taken as box 0.
        const int goneBox = goneSystem == box1 ? 1 : 0;
        // A deactivated person keeps the row with ACTIVE 0, so column() still finds it.
        QCOMPARE(column(goneBox, gone, "ACTIVE").toInt(), 0);
        QCOMPARE(column(1, 888001, "ACTIVE").toInt(), 1);
        // The renamed person may be on either box, so the counts of both are added up and must
        // total exactly 1.
        QVERIFY(
            m_sim.value(0, "SELECT COUNT(*) FROM MEMBERS WHERE LASTNAME='Umbenannt'").toInt() +
                m_sim.value(1, "SELECT COUNT(*) FROM MEMBERS WHERE LASTNAME='Umbenannt'").toInt() ==
            1);
        // The tree shows the new lock user with its number after the systems were read again.
        QTRY_VERIFY_WITH_TIMEOUT(findRow(GuiDriver::rowOf(m_window->connections[1]),
                                         QStringLiteral("Neu, Nina (888001)")),
                                 Online);
        window->close();
    }
};

// Creates the application object that the widgets need and runs the private slots in order.
QTEST_MAIN(TestDesiredStateWindow)
#include "tst_desiredstatewindow.moc"
