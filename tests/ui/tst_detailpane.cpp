// The detail pane of the real main window, offscreen, against a stand-in lock box on 127.0.0.1
// over HTTPS: the settings table of the selected lock system with the values of the box's
// configuration record, the empty table of an offline system, and the lock user page.
#include "GuiDriver.h"

#include "LockboxSim.h"
#include "TestSupport.h"

#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "settings/Configurations.h"
#include "ui/lwMessageBox.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTableView>
#include <QTcpServer>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBox>

using namespace GuiDriver;

using GuiDriver::shownText;

namespace {

// Timeout in milliseconds for the QTRY waits on connection and polling, 30 s.
constexpr int Online = 30000; // guard for the box coming online over loopback

// The lines of the lock user page as shown, without the empty ones.
QStringList pageLines(lwStudioMainForm *w) {
    // Splits the page text on newlines and drops the empty strings, so blank spacer lines don't
    // affect the comparisons. An empty page gives an empty list, not a list with one empty string.
    QStringList lines =
        part<QPlainTextEdit>(w, "plainTextEditMember")->toPlainText().split(QLatin1Char('\n'));
    lines.removeAll(QString());
    return lines;
}

// Markup and a non-ASCII letter in the box's name. The checks can only match if the name is shown
// literally, not rendered as HTML.
const QString serverName = QStringLiteral("Tresor <i>Süd</i>");

} // namespace

// The slots share one main window with two configured hosts: box 0 answers over HTTPS, and host 1
// is a port that refuses connections. paneFollowsRebuild and namesInQuestionsShownAsText change
// members on box 0, so the member rows checked by earlier slots are read before those changes.
class TestDetailPane : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void settingsTableOfOnlineSystem();
    void offlineSystemEmptyTable();
    void lockUserPage_data();
    void lockUserPage();
    void memberNameShownAsText();
    void busyPageIsNotRefilled();
    void clearedSelection();
    void paneFollowsRebuild_data();
    void paneFollowsRebuild();
    void namesInQuestionsShownAsText();

private:
    void select(QTreeWidgetItem *item);

    // Started with 5 generated members and seed 2. initTestCase adds members 951 to 954 on top of
    // these.
    LockboxSim m_sim;
    // A port that was listened on and then closed, so connecting to it is refused and the second
    // lock system stays offline.
    quint16 m_deadPort = 0;
    std::unique_ptr<lwStudioMainForm> m_window;
    // Tree rows of connections 0 and 1, looked up once after the window opened. The tree owns
    // them.
    lwTreeWidgetItem *m_onlineRow = nullptr;
    lwTreeWidgetItem *m_offlineRow = nullptr;
};

// Everything the window reads at start-up (name, record bytes, members, trusted certificate and
// hosts) is prepared before openWindow, so the first poll already sees it.
void TestDetailPane::initTestCase() {
    LwTest::isolateSettings();
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.arguments = {"--members", "5", "--seed", "2"};
    QVERIFY2(m_sim.start(options), qPrintable(m_sim.errorString()));
    QVERIFY(m_sim.configure({{"serverName", serverName}}));

    // Record values that only a faithful reading shows: a flag byte of 2 and of 255, a display
    // text with a NUL after four characters, delays above 127 (bytes read unsigned), and the
    // twin alarm on while the arm code is off.
    const char flags[22] = {2, 0, 0, 1, 0, 0, char(255), 1, 1, 0, 0,
                            1, 1, 1, 0, 0, 1, 1,         1, 1, 0, 7};
    QVERIFY(m_sim.setRecordBytes(0, QByteArray(flags, sizeof flags)));
    QVERIFY(m_sim.setRecordBytes(26, QByteArrayLiteral("NORD\0GEHEIM     ")));
    QVERIFY(m_sim.setRecordBytes(443, QByteArray("\x07\x00\xff\x1e\x00\x80\xc8\x32", 8)));

    // Column order: ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, ACTIVE, PERSNUMBER, LOCKUSER,
    // PASSWORD. 951 has a 10-digit PERSNUMBER above the 32-bit range. 952 has LOCKUSER -1,
    // expected as "Schloss ID: keine". 953 has markup in its last name.
    const QStringList members = {
        "(951, 'Berger', 'Klara', '', 0, 1, 5000000001, 12, 'x')",
        "(952, 'Ohneplatz', 'Paul', '', 0, 1, 952, -1, 'x')",
        "(953, '<b>Fett</b>', 'Anna', '', 0, 1, 953, 14, 'x')",
        "(954, 'Nurcode', 'Ida', '', 0, 1, 954, 15, 'x')",
    };
    for (const QString &m : members)
        QVERIFY(m_sim.exec(0, "INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, "
                              "ACTIVE, PERSNUMBER, LOCKUSER, PASSWORD) VALUES " +
                                  m));
    // The page lines expected in lockUserPage_data follow from these RIGHTS rows. Changing a row
    // changes those expectations.
    QVERIFY(m_sim.exec(0, "INSERT INTO RIGHTS (MEMBERS_ID, RIGHTID) VALUES (951, 1), (951, 2), "
                          "(951, 10), (951, 203), (951, 204), (952, 1), (952, 2), (952, 110), "
                          "(953, 2), (954, 102)"));

    // Listens on a free loopback port and closes it again, leaving a port number that nothing
    // answers on.
    QTcpServer closed; // a port nobody answers on
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    m_deadPort = closed.serverPort();
    closed.close();

    // Only the online host gets a pinned certificate. The dead host is never reached, so it needs
    // none.
    Configurations::instance().setTrustedCertificate("127.0.0.1", m_sim.tlsPort(),
                                                     LockboxSim::certificateSha256().toHex());
    QSettings &s = Configurations::instance().settings();
    // Written straight into the isolated settings: hostLength 2 and host0/host1. The order fixes
    // connections.at(0) as the online box and at(1) as the dead one.
    s.setValue("hostLength", 2);
    s.setValue("hosts/host0", QStringLiteral("127.0.0.1:%1").arg(m_sim.tlsPort()));
    s.setValue("hosts/host1", QStringLiteral("127.0.0.1:%1").arg(m_deadPort));

    m_window = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    QVERIFY(m_window);
    QCOMPARE(m_window->connections.size(), 2);
    m_onlineRow = GuiDriver::rowOf(m_window->connections.at(0));
    m_offlineRow = GuiDriver::rowOf(m_window->connections.at(1));
    // Waits until both rows have been polled. The online row must also have its user group, since
    // later slots look members up under it.
    QTRY_VERIFY_WITH_TIMEOUT(polled(m_onlineRow) && userGroup(m_onlineRow) != nullptr, Online);
    QTRY_VERIFY_WITH_TIMEOUT(polled(m_offlineRow), Online);
    QCOMPARE(m_onlineRow->kind, int(lwTreeWidgetItem::KindLockOnline));
    QCOMPARE(m_offlineRow->kind, int(lwTreeWidgetItem::KindLockNew));
}

// Every slot starts with no selection, no queued answers and memberViewBusy false. This matters
// when busyPageIsNotRefilled fails before it can reset the flag itself.
void TestDetailPane::init() {
    lwMessageBox::clearAnswers();
    part<QTreeWidget>(m_window.get(), "mainTree")->clearSelection();
    m_window->memberViewBusy = false;
}

void TestDetailPane::cleanupTestCase() {
    m_window.reset();
}

void TestDetailPane::select(QTreeWidgetItem *item) {
    selectRow(m_window.get(), item);
}

// Expected settings rows, in order, for box 0 as configured in initTestCase. The table adds one
// "Zustand" row after them.
void TestDetailPane::settingsTableOfOnlineSystem() {
    lwStudioMainForm *w = m_window.get();
    const QList<QPair<QString, QString>> expected = {
        {"Schlossbezeichnung", serverName},
        {"Software Version", "3.12.0"},
        {"Denvaro", "TY41"},
        {"RA-Vor Version", "242"},
        {"Schlösser", "3"},
        {"Display Text", "NORD"},
        {"Parallel Code", "Ja"},
        {"4-Augen Öffnung", "Nein"},
        {"4-Augen Konfiguration", "Nein"},
        {"Vorgegebene Reihenfolge der Schlösser", "Ja"},
        {"Automatische Verschließen", "Nein"},
        {"Schließen benötigt Code-Eingabe", "Ja"},
        {"Zeitverzögerung Schloss 1", "7"},
        {"Zeitverzögerung Schloss 2", "0"},
        {"Zeitverzögerung Schloss 3", "255"},
        {"Freigabezeit Schloss 1", "30"},
        {"Freigabezeit Schloss 2", "0"},
        {"Freigabezeit Schloss 3", "128"},
        {"Stiller Alarm", "Nein"},
        {"Alarmverzögerung", "200"},
        {"TwinAlarm", "Ja"},
        {"Scharfschaltungscode", "Nein"},
        {"Zwei Benutzergruppen", "Ja"},
        {"zweite Benutzergruppe ab", "50"},
        {"Benutzer aus einer Gruppe", "Nein"},
        {"Benutzer aus untersch. Gruppen", "Ja"},
        {"Code Eingabe mit Pfeiltasten", "Ja"},
        {"Keine Trivialcodes", "Nein"},
        {"Personalnummern", "Ja"},
    };
    // The tool box is put on page 1 first, so the later check that each selection switches it to
    // page 0 actually tests something.
    QTableView *view = part<QTableView>(w, "tableViewConfig");
    part<QToolBox>(w, "toolBox")->setCurrentIndex(1);

    // The lock system row itself and each of its direct children show the same table.
    const QList<QTreeWidgetItem *> rows = {m_onlineRow, m_onlineRow->child(0),
                                           userGroup(m_onlineRow)};
    for (QTreeWidgetItem *item : rows) {
        select(item);
        QCOMPARE(w->selectedConnection, w->connections.at(0));
        QCOMPARE(w->selectedItem, item);
        QCOMPARE(part<QToolBox>(w, "toolBox")->currentIndex(), 0);
        QAbstractItemModel *model = view->model();
        // The box's settings, then since when the console sees the system in its state.
        QCOMPARE(model->rowCount(), int(expected.size()) + 1);
        QCOMPARE(model->index(int(expected.size()), 0).data().toString(),
                 QStringLiteral("Zustand"));
        QVERIFY(model->index(int(expected.size()), 1)
                    .data()
                    .toString()
                    .startsWith(QStringLiteral("Online seit ")));
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Einstellung"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Wert"));
        for (int r = 0; r < expected.size(); ++r) {
            QCOMPARE(model->index(r, 0).data().toString(), expected[r].first);
            QCOMPARE(model->index(r, 1).data().toString(), expected[r].second);
        }
    }
    // Layout of the table: no row numbers, read-only, 18-pixel rows and two equal columns. For
    // example, a view 420 pixels wide gives (420 - 20) / 2 = 200 per column.
    QVERIFY(view->verticalHeader()->isHidden());
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(view->rowHeight(0), 18);
    QCOMPARE(view->rowHeight(int(expected.size()) - 1), 18);
    QCOMPARE(view->columnWidth(0), (view->width() - 20) / 2);
    QCOMPARE(view->columnWidth(1), (view->width() - 20) / 2);
}

// An offline system gets a model with 30 rows and no columns. Its row still makes it the selected
// connection.
void TestDetailPane::offlineSystemEmptyTable() {
    lwStudioMainForm *w = m_window.get();
    select(m_onlineRow); // a filled table first, so the empty one is a fresh model
    select(m_offlineRow);
    QCOMPARE(w->selectedConnection, w->connections.at(1)); // still the current lock system
    QAbstractItemModel *model = part<QTableView>(w, "tableViewConfig")->model();
    QCOMPARE(model->rowCount(), 30);
    QCOMPARE(model->columnCount(), 0);
    QCOMPARE(part<QToolBox>(w, "toolBox")->currentIndex(), 0);

    // Selecting the offline system's child row keeps that system selected and the same empty
    // table.
    select(m_offlineRow->child(0)); // its "Offline" row
    QCOMPARE(w->selectedConnection, w->connections.at(1));
    QCOMPARE(part<QTableView>(w, "tableViewConfig")->model()->rowCount(), 30);
}

// Each row gives a member's tree text, "Last, First (PERSNUMBER)", and the page lines expected
// without blanks.
void TestDetailPane::lockUserPage_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("rights 2 and 10 on lock 1, web administrator")
        << "Berger, Klara (5000000001)"
        << QStringList{serverName,       "Berger, Klara",         "ID Nummer: 5000000001",
                       "Schloss ID: 12", "Web Administrator",     "Berechtigungen Schloss 1:",
                       "Code",           "benötigt Fernfreigabe", "Berechtigungen Schloss 3:",
                       "Chipkarte"};
    QTest::newRow("no lock user slot")
        << "Ohneplatz, Paul (952)"
        << QStringList{serverName, "Ohneplatz, Paul", "ID Nummer: 952", "Schloss ID: keine",
                       "Web Administrator"};
    QTest::newRow("rights on lock 2 only")
        << "Nurcode, Ida (954)" << QStringList{serverName,
                                               "Nurcode, Ida",
                                               "ID Nummer: 954",
                                               "Schloss ID: 15",
                                               "Berechtigungen Schloss 2:",
                                               "Code"};
}

// Selecting a member switches the tool box to page 1 and fills the member page. The lock system's
// settings table stays filled beside it.
void TestDetailPane::lockUserPage() {
    QFETCH(QString, row);
    QFETCH(QStringList, lines);
    lwStudioMainForm *w = m_window.get();
    lwTreeWidgetItem *user = findRow(userGroup(m_onlineRow), row);
    QVERIFY2(user, qPrintable(row));
    select(user);
    QCOMPARE(w->selectedConnection, w->connections.at(0));
    QCOMPARE(w->selectedItem, user);
    QCOMPARE(part<QToolBox>(w, "toolBox")->currentIndex(), 1);
    QPlainTextEdit *page = part<QPlainTextEdit>(w, "plainTextEditMember");
    QVERIFY(page->isEnabled());
    QVERIFY(!w->memberViewBusy);
    // Each right is an item of its own, in the lock's list order.
    QCOMPARE(pageLines(w), lines);
    // The lock system's table (29 settings and since when) stays beside the page.
    QCOMPARE(part<QTableView>(w, "tableViewConfig")->model()->rowCount(), 30);
}

// doc->find only matches the literal "<b>" and "<i>" if the text was not parsed as HTML. The
// weight and italic checks also catch markup that was rendered.
void TestDetailPane::memberNameShownAsText() {
    lwStudioMainForm *w = m_window.get();
    select(findRow(userGroup(m_onlineRow), "<b>Fett</b>, Anna (953)"));
    QTextDocument *doc = part<QPlainTextEdit>(w, "plainTextEditMember")->document();
    for (const QString &text : {QStringLiteral("<b>Fett</b>, Anna"), serverName}) {
        const QTextCursor found = doc->find(text);
        QVERIFY2(!found.isNull(), qPrintable(text)); // the markup is shown as typed
        QVERIFY(found.charFormat().fontWeight() < QFont::Bold);
        QVERIFY(!found.charFormat().fontItalic());
    }
    // The text after the opening tag must not be bold either, so no part of the name was
    // formatted.
    QVERIFY(doc->find(QStringLiteral("Fett</b>, Anna")).charFormat().fontWeight() < QFont::Bold);
}

// While memberViewBusy is true, selecting another member still updates selectedItem and
// selectedConnection but leaves the page text unchanged.
void TestDetailPane::busyPageIsNotRefilled() {
    lwStudioMainForm *w = m_window.get();
    select(findRow(userGroup(m_onlineRow), "Berger, Klara (5000000001)"));
    const QString before = part<QPlainTextEdit>(w, "plainTextEditMember")->toPlainText();
    w->memberViewBusy = true;
    lwTreeWidgetItem *other = findRow(userGroup(m_onlineRow), "Nurcode, Ida (954)");
    select(other);
    // The selection moved, the page did not.
    QCOMPARE(w->selectedItem, other);
    QCOMPARE(w->selectedConnection, w->connections.at(0));
    QCOMPARE(part<QPlainTextEdit>(w, "plainTextEditMember")->toPlainText(), before);
    // Reset here, and in init for the case that a comparison above fails and ends the slot early.
    w->memberViewBusy = false;
}

// Clearing the selection nulls both the item and the connection. The root row belongs to no lock
// system and shows the empty 30-row, 0-column table.
void TestDetailPane::clearedSelection() {
    lwStudioMainForm *w = m_window.get();
    select(m_onlineRow);
    QVERIFY(w->selectedConnection);
    part<QTreeWidget>(w, "mainTree")->clearSelection();
    QVERIFY(w->selectedConnection == nullptr);
    QVERIFY(w->selectedItem == nullptr);

    select(w->rootItem); // outside every lock system
    QVERIFY(w->selectedConnection == nullptr);
    QCOMPARE(w->selectedItem, w->rootItem);
    QCOMPARE(part<QTableView>(w, "tableViewConfig")->model()->rowCount(), 30);
    QCOMPARE(part<QTableView>(w, "tableViewConfig")->model()->columnCount(), 0);
}

// The pane shows a lock user whose row the next poll rebuilds: afterwards it shows the rebuilt
// row's data, or the empty pane when the lock user is gone ("Löschen").
void TestDetailPane::paneFollowsRebuild_data() {
    QTest::addColumn<bool>("deleted");
    QTest::newRow("renamed on the lock") << false;
    QTest::newRow("deleted with Löschen") << true;
}

// Runs twice. Each run first deletes ID 961, so the second insert cannot clash with a row the
// first run renamed or left behind.
void TestDetailPane::paneFollowsRebuild() {
    QFETCH(bool, deleted);
    lwStudioMainForm *w = m_window.get();
    LockwardenConnection *connection = w->connections.at(0)->connection;
    // Drops the cached members and marks the status as changed, so the next poll reads the members
    // again and rebuilds the rows.
    auto reread = [&] {
        connection->invalidateMembers();
        connection->status()->changed = true;
    };
    // Settled means no worker is running, the changed flag has been consumed and the row has been
    // polled. Only then does the tree reflect the box.
    auto settled = [&] {
        return w->runningWorkers.load() == 0 && !connection->status()->changed.load() &&
               polled(m_onlineRow);
    };
    QVERIFY(m_sim.exec(0, "DELETE FROM MEMBERS WHERE ID = 961"));
    QVERIFY(m_sim.exec(0, "INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, ACTIVE, "
                          "PERSNUMBER, LOCKUSER, PASSWORD) VALUES (961, 'Zander', 'Jörg', '', 0, "
                          "1, 961, 21, 'x')"));
    reread();
    QTRY_VERIFY_WITH_TIMEOUT(settled() && findRow(m_onlineRow, "Zander, Jörg (961)"), Online);
    select(findRow(m_onlineRow, "Zander, Jörg (961)"));
    QVERIFY(pageLines(w).contains("Zander, Jörg"));

    // Deletion goes through the context command with "Ja" queued, and exactly one question may be
    // asked. The rename is done directly in the box's database instead, followed by a reread.
    if (deleted) {
        lwMessageBox::setNextAnswer(1);
        w->contextDeleteLw();
        QVERIFY(GuiDriver::commandsDone(w));
        QCOMPARE(lwMessageBox::takeAnswered().size(), 1);
    } else {
        QVERIFY(m_sim.exec(0, "UPDATE MEMBERS SET FIRSTNAME = 'Jens' WHERE ID = 961"));
        reread();
    }
    const QString rebuilt = deleted ? QString() : QStringLiteral("Zander, Jens (961)");
    // Waits until the old row is gone and, for the rename, the rebuilt row exists. Only then is
    // the pane compared.
    QTRY_VERIFY_WITH_TIMEOUT(settled() && !findRow(m_onlineRow, "Zander, Jörg (961)") &&
                                 (deleted || findRow(m_onlineRow, rebuilt)),
                             Online);

    QAbstractItemModel *table = part<QTableView>(w, "tableViewConfig")->model();
    // When the member is gone, the selection, connection and page are cleared and the tool box
    // returns to the settings page.
    if (deleted) {
        QVERIFY(w->selectedItem == nullptr);
        QVERIFY(w->selectedConnection == nullptr);
        QCOMPARE(pageLines(w), QStringList{});
        QCOMPARE(table->rowCount(), 30);
        QCOMPARE(table->columnCount(), 0);
        QCOMPARE(part<QToolBox>(w, "toolBox")->currentIndex(), 0);
        return;
    }
    // When renamed, the selection moves to the rebuilt row and the page shows the new first name.
    QCOMPARE(w->selectedItem, findRow(m_onlineRow, rebuilt));
    QCOMPARE(w->selectedConnection, w->connections.at(0));
    QCOMPARE(pageLines(w).mid(0, 3), (QStringList{serverName, "Zander, Jens", "ID Nummer: 961"}));
    QCOMPARE(table->rowCount(), 30); // 29 settings and since when
    QCOMPARE(part<QToolBox>(w, "toolBox")->currentIndex(), 1);
}

// A lock user's name heads the questions about him, and the lock system's name is part of the
// release question: both are shown as typed, never as markup.
void TestDetailPane::namesInQuestionsShownAsText() {
    // Before each command, look queues a handler for the next modal lwMessageBox. It records
    // "header | message" and clicks Cancel, so no command goes through.
    lwStudioMainForm *w = m_window.get();
    select(findRow(userGroup(m_onlineRow), "<b>Fett</b>, Anna (953)"));
    QStringList shown;
    auto look = [&shown] {
        whenModal<lwMessageBox>([&shown](lwMessageBox *box) {
            shown << shownText(box->findChild<QLabel *>("header")) + " | " +
                         shownText(box->findChild<QLabel *>("message"));
            QTest::mouseClick(
                box->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Cancel),
                Qt::LeftButton);
        });
    };
    look();
    w->contextDoKF();
    QVERIFY(GuiDriver::commandsDone(w));
    look();
    w->contextDeleteLw();
    QVERIFY(GuiDriver::commandsDone(w));
    QCOMPARE(shown, (QStringList{"<b>Fett</b>, Anna | Soll der Schlossbenutzer fuer das Schloss '" +
                                     serverName + "' einmalig freigeschaltet werden?",
                                 "<b>Fett</b>, Anna | Soll der Schlossbenutzer wirklich gelöscht "
                                 "werden?"}));
    // Cancelling the delete question left member 953 active on the box.
    QCOMPARE(m_sim.value(0, "SELECT ACTIVE FROM MEMBERS WHERE ID = 953").toInt(), 1);
}

QTEST_MAIN(TestDetailPane)
#include "tst_detailpane.moc"
