// Commands on lock users against stand-in lock boxes: the one-time remote release on one box
// and on every box (each outcome, the look-up by personnel number, greyed rows meanwhile), and
// "Löschen" (a lock user deactivated on the lock; a lock system removed from the console).
#include "AdminTestSupport.h"

#include "TestSupport.h"

#include "util/Utils.h"

#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>

using namespace AdminTest;
using namespace GuiDriver;

namespace {

// Row text of the person seeded on box 0 as "last name, first name (personnel number)". findRow
// looks it up under the lock system row or the root row.
const QString fernholt = QStringLiteral("Fernholt, Jana (777001)");

// Watches the window while a command runs: whether a working indicator was shown (and with
// which header), and the texts and states the lock system's row went through. It sees each
// change as it happens, however quickly the command's reply comes back.
class Observer : public QObject {
public:
    // The application-wide filter sees the Show event of every message box, not only those of the
    // watched window. The dataChanged hookup records the row after each model change, so states
    // passed through between two event-loop turns are caught too.
    explicit Observer(const lwTreeWidgetItem *lockRow) : m_row(lockRow) {
        qApp->installEventFilter(this);
        connect(lockRow->treeWidget()->model(), &QAbstractItemModel::dataChanged, this, [this] {
            rowTexts.insert(m_row->text(0));
            // Sticky: once a change left the row disabled, a later re-enable does not clear the
            // flag.
            rowGreyed = rowGreyed || m_row->isDisabled();
        });
    }
    // Removing the filter here lets a stack Observer end with its test function, so later tests
    // see no stray filter.
    ~Observer() override { qApp->removeEventFilter(this); }
    QSet<QString> indicatorHeaders;
    QSet<QString> rowTexts;
    bool rowGreyed = false;

protected:
    // Only a message box being shown whose "message" label reads "Bitte warten..." counts as the
    // working indicator; its header is kept.
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *box = event->type() == QEvent::Show ? qobject_cast<lwMessageBox *>(watched) : nullptr;
        if (box && box->findChild<QLabel *>("message")->text() == "Bitte warten...")
            indicatorHeaders.insert(box->findChild<QLabel *>("header")->text());
        // Returning false lets every event go on to its receiver, so watching never changes the
        // window's behaviour.
        return false;
    }

private:
    // The dataChanged lambda reads this item on every model change, so the item must outlive the
    // Observer.
    const lwTreeWidgetItem *m_row;
};

// The names go between single quotes without escaping, so seeded names must not contain a quote.
// fromUtf8 keeps umlauts such as "Löschmann" intact. Every member is active, with ONEOPEN 0 and
// password 'x'.
QString insertMember(int id, const char *last, const char *first, qint64 pers, int lockUser) {
    return QStringLiteral("INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, ACTIVE, "
                          "PERSNUMBER, LOCKUSER, PASSWORD) VALUES (%1, '%2', '%3', '', 0, 1, %4, "
                          "%5, 'x')")
        .arg(id)
        .arg(QString::fromUtf8(last), QString::fromUtf8(first))
        .arg(pers)
        .arg(lockUser);
}

// The tests count a right as right 10 when RIGHTID % 100 is 10. So 10 and, per the box 1 comment,
// 110 (right 10 on lock 2) both qualify.
QString grant(int id, int rightId) {
    return QStringLiteral("INSERT INTO RIGHTS (MEMBERS_ID, RIGHTID) VALUES (%1, %2)")
        .arg(id)
        .arg(rightId);
}

} // namespace

class TestLockUser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void releaseOne_data();
    void releaseOne();
    void releaseEverywhere_data();
    void releaseEverywhere();
    void releaseAllLockUsers();
    void releaseNeedsLockUserRow();
    void deleteLockUser_data();
    void deleteLockUser();
    void removeLockSystem_data();
    void removeLockSystem();

private:
    // "LOCKUSER:RC" of the releases box `box` recorded since the test began.
    QStringList releases(int box) const;
    // "DVCMD:USERID" of the controller commands since the test began (the controller list
    // that every member read fetches left out).
    QStringList commands(int box) const;
    // SQLTEXT of the statements that box `box` recorded in CHANGES since the test began, in their
    // SEQ order.
    QStringList changes(int box) const;
    // Returns null both when the window did not open and when the connections' online states never
    // matched `expect`. The second case logs the window's state first.
    std::unique_ptr<lwStudioMainForm> openOnline(const QStringList &hosts,
                                                 const QList<bool> &expect);

    LockboxSim m_boxes; // four boxes; one person (777001) known differently on each
    // One entry per box: the highest SEQ of RELEASES, COMMANDS and CHANGES when init ran.
    // releases(), commands() and changes() report only rows above it, so records from earlier
    // tests are ignored.
    QList<int> m_releaseMark, m_commandMark, m_changeMark;
};

// The simulated boxes are shared by all tests. Seeds go in once here, and cleanup undoes what the
// tests alter.
void TestLockUser::initTestCase() {
    LwTest::isolateSettings();
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.boxes = 4;
    options.arguments = {"--server-name", "Tresor", "--members", "6"};
    QVERIFY2(m_boxes.start(options), qPrintable(m_boxes.errorString()));
    // Box 0 holds four seeds. Fernholt has lock user 81, right 10 and right 2. Nullmann has right
    // 10 but lock user number 0, which the client refuses to send. Löschmann has lock user 86
    // without right 10 and is the delete target. Nullid has database id 0, so its delete sends no
    // controller command.
    const QStringList box0 = {
        insertMember(801, "Fernholt", "Jana", 777001, 81),
        grant(801, 10),
        grant(801, 2),
        insertMember(802, "Nullmann", "Otto", 777002, 0),
        grant(802, 10),
        insertMember(806, "Löschmann", "Lena", 906, 86),
        grant(806, 2),
        insertMember(0, "Nullid", "Nora", 900, 90),
        grant(0, 2),
    };
    // QVERIFY2 inside the loop stops initTestCase at the first failing statement and prints its
    // SQL.
    for (const QString &sql : box0)
        QVERIFY2(m_boxes.exec(0, sql), qPrintable(sql));
    // The same person: on box 1 under another id and lock user number, with right 10 on lock
    // 2; on box 2 without right 10; unknown on box 3.
    for (const QString &sql :
         {insertMember(955, "Fernholt", "Jana", 777001, 42), grant(955, 110), grant(955, 2)})
        QVERIFY(m_boxes.exec(1, sql));
    // Box 2 knows Fernholt without right 10. This makes the "kein Fernreigabe Recht" report for
    // Tresor-2 in releaseEverywhere.
    for (const QString &sql : {insertMember(970, "Fernholt", "Jana", 777001, 70), grant(970, 2)})
        QVERIFY(m_boxes.exec(2, sql));
}

void TestLockUser::init() {
    Configurations::instance().settings().clear();
    lwMessageBox::clearAnswers();
    m_releaseMark.clear();
    m_commandMark.clear();
    m_changeMark.clear();
    for (int box = 0; box < m_boxes.boxes(); ++box) {
        // COALESCE turns an empty table into mark 0, so every row recorded during the test is
        // reported.
        m_releaseMark << m_boxes.value(box, "SELECT COALESCE(MAX(SEQ), 0) FROM RELEASES").toInt();
        m_commandMark << m_boxes.value(box, "SELECT COALESCE(MAX(SEQ), 0) FROM COMMANDS").toInt();
        m_changeMark << m_boxes.value(box, "SELECT COALESCE(MAX(SEQ), 0) FROM CHANGES").toInt();
    }
}

void TestLockUser::cleanup() {
    // Each queued answer must have been used. A test that expected more message boxes than were
    // shown fails here.
    QCOMPARE(lwMessageBox::pendingAnswers(), 0);
    lwMessageBox::clearAnswers();
    Utils::setTimeScale(1.0);
    m_boxes.clearFault();
    // Reactivates the members that the "deactivated" case of releaseOne and the deleteLockUser
    // cases switch off. A later test then finds them active again.
    QVERIFY(m_boxes.exec(0, "UPDATE MEMBERS SET ACTIVE = 1 WHERE ID IN (0, 801, 806)"));
}

QStringList TestLockUser::releases(int box) const {
    QStringList out;
    for (const QVariantList &r :
         m_boxes.query(box, QStringLiteral("SELECT LOCKUSER, RC FROM RELEASES WHERE SEQ > %1 "
                                           "ORDER BY SEQ")
                                .arg(m_releaseMark[box])))
        out << r[0].toString() + ":" + r[1].toString();
    return out;
}

QStringList TestLockUser::commands(int box) const {
    QStringList out;
    // DVCMD 3 is filtered out in SQL, so only commands sent by the tested action remain.
    for (const QVariantList &r : m_boxes.query(
             box, QStringLiteral("SELECT DVCMD, USERID FROM COMMANDS WHERE SEQ > %1 AND DVCMD <> 3 "
                                 "ORDER BY SEQ")
                      .arg(m_commandMark[box])))
        out << r[0].toString() + ":" + r[1].toString();
    return out;
}

QStringList TestLockUser::changes(int box) const {
    QStringList out;
    for (const QVariantList &r : m_boxes.query(
             box, QStringLiteral("SELECT SQLTEXT FROM CHANGES WHERE SEQ > %1 ORDER BY SEQ")
                      .arg(m_changeMark[box])))
        out << r[0].toString();
    return out;
}

std::unique_ptr<lwStudioMainForm> TestLockUser::openOnline(const QStringList &hosts,
                                                           const QList<bool> &expect) {
    storeHosts(hosts);
    auto w = openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    if (w && !waitSettled(w.get(), expect)) {
        qWarning("not settled: %s", qPrintable(describe(w.get())));
        return nullptr;
    }
    return w;
}

// In each row the first answer goes to the yes/no question. When a report is expected, a second
// answer of 1 closes it.
void TestLockUser::releaseOne_data() {
    QTest::addColumn<QString>("rowText");
    QTest::addColumn<QString>("setup");  // what goes wrong
    QTest::addColumn<int>("answer");     // to the question
    QTest::addColumn<QString>("report"); // "" when only the question is shown
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("recorded"); // releases on box 0
    const QString failed = QStringLiteral("Bei dem Freischaltversuch ist ein Fehler aufgetreten! ");
    const int error = lwMessageBox::IconError;
    QTest::newRow("released") << fernholt << "" << 1
                              << "Der Mitarbeiter wurde erfolgreich freigeschaltet"
                              << int(lwMessageBox::IconTime) << QStringList{"81:0"};
    // "Nein": only the question is shown, nothing is sent, and the icon column is not read.
    QTest::newRow("Nein") << fernholt << "" << 0 << "" << 0 << QStringList{};
    // The refused lock user number is reported as "(8)" and never reaches the box, so nothing is
    // recorded.
    QTest::newRow("lock user number 0: nothing sent")
        << "Nullmann, Otto (777002)"
        << "" << 1 << failed + "(8)" << error << QStringList{};
    // The box records the attempt with RC 130 and the report carries the box's own text.
    QTest::newRow("lock in use") << fernholt << "in-use" << 1
                                 << failed + "Das Schloss wird gerade verwendet." << error
                                 << QStringList{"81:130"};
    QTest::newRow("lock time unreadable")
        << fernholt << "garbage-time" << 1 << failed + "(1)" << error << QStringList{};
    // The deactivated member is still a row in the console, but the box answers RC 3, which is
    // recorded and reported as "(3)".
    QTest::newRow("no longer a lock user there")
        << fernholt << "deactivated" << 1 << failed + "(3)" << error << QStringList{"81:3"};
    QTest::newRow("no answer") << fernholt << "no-reply" << 1 << failed + "(6)" << error
                               << QStringList{};
}

void TestLockUser::releaseOne() {
    QFETCH(QString, rowText);
    QFETCH(QString, setup);
    QFETCH(int, answer);
    QFETCH(QString, report);
    QFETCH(QStringList, recorded);
    // A second box is opened so that releases(1) can show the single-box release touches box 0
    // only.
    auto w = openOnline({pinnedHost(m_boxes, 0), pinnedHost(m_boxes, 1)}, {true, true});
    QVERIFY(w);
    lwTreeWidgetItem *row = findRow(w->rootItem, rowText);
    QVERIFY(row);
    select(w.get(), row);
    // A poll during the command rebuilds the lock user rows: `row` is not used after it.
    const QString header = row->member().lastName + ", " + row->member().firstName;
    if (setup == "in-use")
        QVERIFY(m_boxes.setFault("in-use", {}, 4, 0));
    else if (setup == "garbage-time")
        QVERIFY(m_boxes.setFault("garbage", {}, 2, 0));
    else if (setup == "deactivated")
        QVERIFY(m_boxes.exec(0, "UPDATE MEMBERS SET ACTIVE = 0 WHERE ID = 801"));
    else if (setup == "no-reply") {
        QVERIFY(m_boxes.setFault("no-reply", {}, 4, 0));
        // The shortened limit lets the no-reply case end quickly. It is reset right after the
        // command, and again in cleanup if the test stops early.
        Utils::setTimeScale(0.02); // the 60 s limit of the answer
    }

    lwMessageBox::setNextAnswer(answer);
    if (!report.isEmpty())
        lwMessageBox::setNextAnswer(1);
    lwTreeWidgetItem *lockRow = GuiDriver::rowOf(w->connections[0]);
    // Built before the command starts, so the indicator's Show event and the first greying are not
    // missed.
    Observer observer(lockRow);
    w->contextDoKF();
    QVERIFY(GuiDriver::commandsDone(w));
    Utils::setTimeScale(1.0);

    const auto asked = lwMessageBox::takeAnswered();
    // One box for "Nein", two otherwise.
    QCOMPARE(asked.size(), report.isEmpty() ? 1 : 2);
    QCOMPARE(asked[0].header, header);
    QCOMPARE(asked[0].message,
             QStringLiteral("Soll der Schlossbenutzer fuer das Schloss 'Tresor' einmalig "
                            "freigeschaltet werden?"));
    QCOMPARE(asked[0].icon, int(lwMessageBox::IconQuestion));
    QCOMPARE(asked[0].buttons, int(lwMessageBox::ButtonsYesNo));
    if (!report.isEmpty()) {
        QCOMPARE(asked[1].header, asked[0].header);
        QCOMPARE(asked[1].message, report);
        QTEST(asked[1].icon, "icon");
        // A success report (IconTime) has an Ok button; any failure report has Cancel.
        QCOMPARE(asked[1].buttons,
                 int(asked[1].icon == lwMessageBox::IconTime ? lwMessageBox::ButtonsOk
                                                             : lwMessageBox::ButtonsCancel));
    }
    QCOMPARE(releases(0), recorded);
    QCOMPARE(releases(1), QStringList{});
    // A confirmed release ran under the working indicator, with the row greyed (also one that
    // sent nothing: lock user number 0 is refused by the client).
    const bool confirmed = answer == 1;
    QCOMPARE(observer.indicatorHeaders,
             confirmed ? QSet<QString>{asked[0].header} : QSet<QString>{});
    QCOMPARE(observer.rowGreyed, confirmed);
    // Once the command ends, the lock system row is enabled again, or still greyed only while its
    // connection is updating.
    QVERIFY(!lockRow->isDisabled() || lockRow->connection->status()->updating.load());
}

void TestLockUser::releaseEverywhere_data() {
    QTest::addColumn<bool>("withOffline");
    QTest::addColumn<bool>("inUseOnBox1");
    QTest::addColumn<int>("answer");
    // The first entry is the question: the Achtung text when some system is offline, else the
    // "all" text. Failure reports per system follow; a successful release adds nothing.
    QTest::addColumn<QStringList>("shown"); // "header | message" of every box
    QTest::addColumn<QStringList>("box1");  // releases recorded on box 1
    const QString header = QStringLiteral("Fernholt, Jana");
    const QString achtung = QStringLiteral(
        "Achtung: Nicht alle Schlösser sind Online. Miterbeiter bei den übrigen trotzdem "
        "freischalten?");
    const QString all = QStringLiteral(
        "Soll der Schlossbenutzer fuer alle gelisteten Schlösser einmalig freigeschaltet werden?");
    // Tresor-2 is box 2, whose record lacks right 10; Tresor-3 is box 3, which does not know the
    // personnel number.
    const QStringList perSystem = {
        "Tresor-2 | Auf dem Schloss hat der Mitarbeiter kein Fernreigabe Recht.",
        "Tresor-3 | Auf dem Schloss existiert der Mitarbeiter nicht."};
    QTest::newRow("one offline: only the Achtung question")
        << true << false << 1 << QStringList{header + " | " + achtung} + perSystem
        << QStringList{"42:0"};
    QTest::newRow("all online, in use on box 1")
        << false << true << 1
        << QStringList{header + " | " + all,
                       header + " | Bei dem Freischaltversuch ist ein Fehler aufgetreten! Das "
                                "Schloss wird gerade verwendet."} +
               perSystem
        << QStringList{"42:130"};
    // With "Nein" only the question appears and no box records a release.
    QTest::newRow("Nein") << true << false << 0 << QStringList{header + " | " + achtung}
                          << QStringList{};
}

// The person selected on box 0 is looked up by personnel number on every online box and
// released there with that box's own record; failures are reported per box, success never.
void TestLockUser::releaseEverywhere() {
    QFETCH(bool, withOffline);
    QFETCH(bool, inUseOnBox1);
    QFETCH(int, answer);
    QFETCH(QStringList, shown);
    QStringList hosts;
    for (int box = 0; box < 4; ++box)
        hosts << pinnedHost(m_boxes, box);
    QList<bool> expect = {true, true, true, true};
    if (withOffline) {
        // The dead host goes in at index 1, shifting box 1 to connection 2. That is why the
        // Observer picks index 2 in this case.
        hosts.insert(1, deadHost());
        expect.insert(1, false);
    }
    auto w = openOnline(hosts, expect);
    QVERIFY(w);
    select(w.get(), findRow(GuiDriver::rowOf(w->connections[0]), fernholt));
    if (inUseOnBox1)
        QVERIFY(m_boxes.setFault("in-use", {}, 4, 1));

    for (int i = 0; i < shown.size(); ++i)
        lwMessageBox::setNextAnswer(i == 0 ? answer : 1);
    Observer box1(GuiDriver::rowOf(w->connections[withOffline ? 2 : 1]));
    w->contextDoKFAll();
    QVERIFY(GuiDriver::commandsDone(w));

    QCOMPARE(answeredTexts(), shown);
    const bool released = answer == 1;
    // Box 0 releases lock user 81 and box 1 its own number 42. The per-box lists show each box got
    // the number from its own record.
    QCOMPARE(releases(0), released ? QStringList{"81:0"} : QStringList{});
    QTEST(releases(1), "box1");
    QCOMPARE(releases(2), QStringList{});
    QCOMPARE(releases(3), QStringList{});
    if (released) {
        // On the other boxes the indicator carries the lock system's name, not the person's name.
        QCOMPARE(box1.indicatorHeaders.contains("Tresor-1"), true);
        QVERIFY(box1.rowGreyed);
    }
}

// "Fernfreigabe aller Schlossbenutzer..." on a lock system: one question, every active lock
// user with the right and a lock user number released (not the one without a number), and at
// the end how many.
void TestLockUser::releaseAllLockUsers() {
    auto w = openOnline({pinnedHost(m_boxes, 0)}, {true});
    QVERIFY(w);
    select(w.get(), GuiDriver::rowOf(w->connections[0]));
    const QString server = w->connections[0]->connection->status()->serverName();
    // Two answers: yes to the question, then OK to the closing count.
    lwMessageBox::setNextAnswer(1);
    lwMessageBox::setNextAnswer(1);
    w->contextReleaseAllLockUsers();
    QVERIFY(GuiDriver::commandsDone(w));
    // Who holds the right, as the box's own tables say (Fernholt, and seeded lock users).
    QStringList expected;
    // Taken from box 0's tables because "--members 6" may seed more lock users with the right.
    // Lock user number 0 is excluded by LOCKUSER > 0, and inactive members by ACTIVE = 1.
    for (const QVariantList &r : m_boxes.query(
             0, "SELECT DISTINCT M.LOCKUSER FROM MEMBERS M JOIN RIGHTS R ON R.MEMBERS_ID = M.ID "
                "WHERE R.RIGHTID % 100 = 10 AND M.ACTIVE = 1 AND M.LOCKUSER > 0"))
        expected << r[0].toString() + ":0";
    QVERIFY(expected.contains("81:0"));
    QStringList released = releases(0);
    // Both lists are sorted so only the set of released lock users is compared, not their order.
    released.sort();
    expected.sort();
    QCOMPARE(released, expected);
    const QString count =
        expected.size() == 1
            ? QStringLiteral("1 Schlossbenutzer wurde freigeschaltet.")
            : QStringLiteral("%1 Schlossbenutzer wurden freigeschaltet.").arg(expected.size());
    QCOMPARE(answeredTexts(),
             (QStringList{server +
                              " | Sollen alle Schlossbenutzer mit Fernfreigabe-Recht für "
                              "das Schloss '" +
                              server + "' einmalig freigeschaltet werden?",
                          server + " | " + count}));
}

// The release commands act on a lock user row only.
void TestLockUser::releaseNeedsLockUserRow() {
    auto w = openOnline({pinnedHost(m_boxes, 0)}, {true});
    QVERIFY(w);
    // Neither the root row nor a lock system row holds a lock user, so both commands must do
    // nothing on them.
    for (QTreeWidgetItem *item :
         {static_cast<QTreeWidgetItem *>(w->rootItem),
          static_cast<QTreeWidgetItem *>(GuiDriver::rowOf(w->connections[0]))}) {
        select(w.get(), item);
        w->contextDoKF();
        QVERIFY(GuiDriver::commandsDone(w));
        w->contextDoKFAll();
        QVERIFY(GuiDriver::commandsDone(w));
    }
    w->findChild<QTreeWidget *>("mainTree")->clearSelection();
    QVERIFY(w->selectedItem == nullptr);
    w->contextDoKF();
    QVERIFY(GuiDriver::commandsDone(w));
    w->contextDoKFAll();
    QVERIFY(GuiDriver::commandsDone(w));
    // No question or report appeared for any selection, and nothing reached box 0.
    QVERIFY(lwMessageBox::takeAnswered().isEmpty());
    QCOMPARE(releases(0), QStringList{});
}

void TestLockUser::deleteLockUser_data() {
    QTest::addColumn<QString>("rowText");
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("controller");
    QTest::addColumn<bool>("controllerFails");
    QTest::newRow("controller command first")
        << "Löschmann, Lena (906)" << 806 << QStringList{"1:806"} << false;
    QTest::newRow("database id 0: statement alone")
        << "Nullid, Nora (900)" << 0 << QStringList{} << false;
    // The fault blocks the controller step; the statement still deactivates the member, and an
    // alert tells the user.
    QTest::newRow("controller step fails: deactivated, and told")
        << "Löschmann, Lena (906)" << 806 << QStringList{} << true;
}

void TestLockUser::deleteLockUser() {
    QFETCH(QString, rowText);
    QFETCH(int, id);
    QFETCH(QStringList, controller);
    QFETCH(bool, controllerFails);
    auto w = openOnline({pinnedHost(m_boxes, 0)}, {true});
    QVERIFY(w);
    lwTreeWidgetItem *lockRow = GuiDriver::rowOf(w->connections[0]);
    const QString active = QStringLiteral("SELECT ACTIVE FROM MEMBERS WHERE ID = %1").arg(id);

    // "Abbrechen": nothing reaches the lock.
    select(w.get(), findRow(lockRow, rowText));
    // Answer 0 is "Abbrechen".
    lwMessageBox::setNextAnswer(0);
    w->contextDeleteLw();
    QVERIFY(GuiDriver::commandsDone(w));
    const auto asked = lwMessageBox::takeAnswered();
    QCOMPARE(asked.size(), 1);
    // The header is the row text without its " (personnel number)" part, for example "Löschmann,
    // Lena".
    QCOMPARE(asked[0].header, rowText.section(" (", 0, 0));
    QCOMPARE(asked[0].message,
             QStringLiteral("Soll der Schlossbenutzer wirklich gelöscht werden?"));
    QCOMPARE(asked[0].icon, int(lwMessageBox::IconQuestion));
    QCOMPARE(asked[0].buttons, int(lwMessageBox::ButtonsOkCancel));
    QCOMPARE(m_boxes.value(0, active).toInt(), 1);
    QCOMPARE(commands(0), QStringList{});
    QCOMPARE(changes(0), QStringList{});
    QVERIFY(!lockRow->isDisabled());

    // "OK": deactivated on the lock, the row marked busy meanwhile and greyed until the poll.
    w->pollTimer->stop();
    lwMessageBox::setNextAnswer(1);
    if (controllerFails) {
        QVERIFY(m_boxes.setFault("garbage", {}, 14, 0));
        // Closes the alert that follows the failed controller step.
        lwMessageBox::setNextAnswer(1);
    }
    Observer observer(lockRow);
    w->contextDeleteLw();
    QVERIFY(GuiDriver::commandsDone(w));
    const auto told = lwMessageBox::takeAnswered();
    QCOMPARE(told.size(), controllerFails ? 2 : 1);
    if (controllerFails) {
        QCOMPARE(told[1].header, rowText.section(" (", 0, 0));
        QCOMPARE(told[1].message,
                 QStringLiteral("Der Schlossbenutzer wurde deaktiviert, aber die Steuerung hat "
                                "das Löschen nicht bestätigt. Die Steuerung kennt ihn "
                                "möglicherweise noch."));
        QCOMPARE(told[1].icon, int(lwMessageBox::IconAlert));
        // Cleared before polling resumes, so the poll that follows does not hit the fault.
        QVERIFY(m_boxes.clearFault(0));
    }
    QCOMPARE(m_boxes.value(0, active).toInt(), 0);
    // Empty for database id 0 and when the controller step failed; "1:806" otherwise.
    QCOMPARE(commands(0), controller);
    QCOMPARE(changes(0),
             QStringList{QStringLiteral("UPDATE MEMBERS SET ACTIVE = 0 WHERE ID = %1").arg(id)});
    // While deleting, the row showed "Tresor - Arbeite..."; afterwards its text is back to
    // "Tresor".
    QVERIFY(observer.rowTexts.contains("Tresor - Arbeite..."));
    QCOMPARE(lockRow->text(0), QStringLiteral("Tresor"));
    QVERIFY(lockRow->isDisabled());
    // The changed flag is set; the test then restarts polling and expects the deleted user's row
    // to go and the row to be enabled again.
    QVERIFY(w->connections[0]->connection->status()->changed.load());
    w->pollTimer->start();
    QVERIFY2(waitSettled(w.get(), {true}), qPrintable(describe(w.get())));
    // Once the poll ran, the deactivated member is no longer listed.
    QVERIFY(findRow(lockRow, rowText) == nullptr);
    QVERIFY(!lockRow->isDisabled());
}

void TestLockUser::removeLockSystem_data() {
    QTest::addColumn<QString>("selected"); // a row of box 1, or the root row
    QTest::addColumn<bool>("removed");
    QTest::newRow("lock system row") << "Tresor-1" << true;
    // The status row and the "Benutzer" row both belong to box 1's lock system, so they remove
    // that system too.
    QTest::newRow("status row") << "Online: 4711" << true;
    QTest::newRow("Benutzer row") << "Benutzer" << true;
    // The root row belongs to no lock system, so nothing is removed.
    QTest::newRow("root row") << "<root>" << false;
}

// A lock system goes without a question; the stored host list is rewritten.
void TestLockUser::removeLockSystem() {
    QFETCH(QString, selected);
    QFETCH(bool, removed);
    const QStringList hosts = {pinnedHost(m_boxes, 0), pinnedHost(m_boxes, 1),
                               pinnedHost(m_boxes, 2)};
    auto w = openOnline(hosts, {true, true, true});
    QVERIFY(w);
    theLwConnection *box1 = w->connections[1];
    // "<root>" and "Tresor-1" name rows directly; any other text is looked up under box 1's row.
    QTreeWidgetItem *item = selected == "<root>"     ? w->rootItem
                            : selected == "Tresor-1" ? GuiDriver::rowOf(box1)
                                                     : findRow(GuiDriver::rowOf(box1), selected);
    QVERIFY(item);
    select(w.get(), item);
    w->contextDeleteLw();
    QVERIFY(GuiDriver::commandsDone(w));

    // Removal asks nothing, whichever row was chosen.
    QVERIFY(lwMessageBox::takeAnswered().isEmpty());
    if (!removed) {
        QCOMPARE(w->connections.size(), 3);
        // The root row leaves the list and its changed flag as they were.
        QVERIFY(!w->listChanged);
        return;
    }
    QCOMPARE(w->connections.size(), 2);
    QVERIFY(!w->connections.contains(box1));
    QCOMPARE(w->rootItem->childCount(), 2);
    QCOMPARE(w->rootItem->indexOfChild(GuiDriver::rowOf(box1)), -1);
    QVERIFY(w->listChanged);
    // The removed system's selection does not outlive it: no selected connection and no selected
    // tree row remain.
    QVERIFY(w->selectedConnection == nullptr);
    QVERIFY(w->findChild<QTreeWidget *>("mainTree")->selectedItems().isEmpty());
    // The stored host list keeps the other hosts in their order, without box 1's host.
    QCOMPARE(Configurations::instance().hostList(), QStringList({hosts[0], hosts[2]}));
    const QAbstractItemModel *settings = w->findChild<QTableView *>("tableViewConfig")->model();
    // Zero columns shows the settings table was emptied along with the selection.
    QCOMPARE(settings->columnCount(), 0); // the empty settings table
    // The lock itself is not touched.
    QCOMPARE(commands(1), QStringList{});
    QCOMPARE(changes(1), QStringList{});
}

QTEST_MAIN(TestLockUser)
#include "tst_lockuser.moc"
