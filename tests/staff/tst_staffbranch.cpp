// The staff branch of the real main window, offscreen: built from staffdir-sim, the host
// dialog, the drag rules, and copying staff members onto lock-box stand-ins (checked in their
// databases). Everything runs over loopback.
#include "LockboxSim.h"
#include "StaffdirSim.h"
#include "TestSupport.h"

#include "GuiDriver.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "ops/OperationRunner.h"
#include "settings/Configurations.h"
#include "staff/OrvalisConnection.h"
#include "ui/MemberDistribution.h"
#include "ui/StaffBranch.h"
#include "ui/StaffDropRules.h"
#include "ui/addOrvalisForm.h"
#include "ui/loginForm.h"
#include "ui/lwMessageBox.h"
#include "ui/lwStudioMainForm.h"
#include "ui/lwTreeWidgetItem.h"
#include "ui/mainTreeWidget.h"
#include "util/Utils.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

constexpr int Online = 30000; // guard for lock systems coming online over loopback

// Runs `act` on the next modal dialog of type T once it is open.
template <typename T> void whenModal(std::function<void(T *)> act) {
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

std::unique_ptr<lwStudioMainForm> openWindow() {
    whenModal<loginForm>([](loginForm *form) {
        form->findChild<QLineEdit *>("lineEditUserId")
            ->setText(QString::number(LockboxSim::AdminId));
        form->findChild<QLineEdit *>("lineEditPassword")->setText(LockboxSim::adminPassword());
        QTest::mouseClick(
            form->findChild<QDialogButtonBox *>("buttonBox")->button(QDialogButtonBox::Ok),
            Qt::LeftButton);
    });
    return std::make_unique<lwStudioMainForm>(qApp);
}

// Answers the host dialog: types `host` (unless null) and presses OK, or presses "Abbrechen".
void answerHostDialog(const QString &host, bool ok) {
    whenModal<addOrvalisForm>([host, ok](addOrvalisForm *form) {
        if (!host.isNull()) {
            form->findChild<QLineEdit *>("lineEdit")->setText(host);
        }
        auto *box = form->findChild<QDialogButtonBox *>("buttonBox");
        QTest::mouseClick(box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
}

lwTreeWidgetItem *row(QTreeWidgetItem *item) {
    return static_cast<lwTreeWidgetItem *>(item);
}

// The staff branch as paths ("Technik/Service/Müller, Anna (4711)"), children in tree order.
QStringList paths(QTreeWidgetItem *item, const QString &prefix = {}) {
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i) {
        const QString path = prefix + item->child(i)->text(0);
        out << path;
        out += paths(item->child(i), path + '/');
    }
    return out;
}

QTreeWidgetItem *findPath(QTreeWidgetItem *root, const QString &path) {
    QTreeWidgetItem *item = root;
    for (const QString &part : path.split('/')) {
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; item && i < item->childCount() && !next; ++i) {
            if (item->child(i)->text(0) == part) {
                next = item->child(i);
            }
        }
        item = next;
    }
    return item;
}

// A staff member row by its directory id.
lwTreeWidgetItem *staffRow(QTreeWidgetItem *item, int id) {
    for (int i = 0; i < item->childCount(); ++i) {
        lwTreeWidgetItem *child = row(item->child(i));
        if (child->kind == lwTreeWidgetItem::KindStaffMember && child->member().id == id) {
            return child;
        }
        if (lwTreeWidgetItem *found = staffRow(child, id)) {
            return found;
        }
    }
    return nullptr;
}

bool online(const theLwConnection *record) {
    return GuiDriver::rowOf(record)->kind == lwTreeWidgetItem::KindLockOnline &&
           GuiDriver::rowOf(record)->childCount() > 1 && !GuiDriver::rowOf(record)->isDisabled() &&
           !record->connection->status()->updating.load();
}

// The lock rows as text, for failure messages.
QByteArray describe(const lwStudioMainForm *w) {
    QStringList out;
    for (const theLwConnection *record : w->connections) {
        QStringList children;
        for (int i = 0; i < GuiDriver::rowOf(record)->childCount(); ++i) {
            children << GuiDriver::rowOf(record)->child(i)->text(0);
        }
        out << QStringLiteral("%1 kind %2 %3 [%4]")
                   .arg(GuiDriver::rowOf(record)->text(0))
                   .arg(GuiDriver::rowOf(record)->kind)
                   .arg(GuiDriver::rowOf(record)->isDisabled() ? "greyed" : "enabled",
                        children.join(", "));
    }
    return out.join("; ").toUtf8();
}

void storeHosts(const LockboxSim &sim, int boxes) {
    QSettings &s = Configurations::instance().settings();
    s.setValue("hostLength", boxes);
    for (int i = 0; i < boxes; ++i) {
        Configurations::instance().setTrustedCertificate("127.0.0.1", sim.tlsPort(i),
                                                         LockboxSim::certificateSha256().toHex());
        s.setValue(QStringLiteral("hosts/host%1").arg(i),
                   QStringLiteral("127.0.0.1:%1").arg(sim.tlsPort(i)));
    }
}

quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The smallest lock user number of 1 or more that no active member of the box uses.
int smallestFreeLockUser(const LockboxSim &sim, int box) {
    QSet<int> used;
    for (const QVariantList &r : sim.query(box, "SELECT LOCKUSER FROM MEMBERS WHERE ACTIVE = 1")) {
        used.insert(r.value(0).toInt());
    }
    int n = 1;
    while (used.contains(n)) {
        ++n;
    }
    return n;
}

QString memberRow(const LockboxSim &sim, int box, int id) {
    const QList<QVariantList> rows = sim.query(
        box,
        QStringLiteral("SELECT LASTNAME, FIRSTNAME, ACTIVE, PERSNUMBER FROM MEMBERS WHERE ID = %1")
            .arg(id));
    if (rows.isEmpty()) {
        return QStringLiteral("<none>");
    }
    const QVariantList &r = rows.first();
    return QStringLiteral("%1|%2|%3|%4")
        .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
             r.value(3).toString());
}

QList<int> rightsOf(const LockboxSim &sim, int box, int id) {
    QList<int> rights;
    for (const QVariantList &r :
         sim.query(box, QStringLiteral("SELECT RIGHTID FROM RIGHTS WHERE MEMBERS_ID = %1 ORDER BY "
                                       "RIGHTID")
                            .arg(id))) {
        rights << r.value(0).toInt();
    }
    return rights;
}

int changes(const LockboxSim &sim, int box) {
    return sim.value(box, "SELECT COUNT(*) FROM CHANGES").toInt();
}

} // namespace

class TestStaffBranch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void branchFromDirectory();
    void hostDialog_data();
    void hostDialog();
    void secondLoadRefused();
    void dragRules();
    void dropOntoLock_data();
    void dropOntoLock();
    void distributeToAll_data();
    void distributeToAll();
    void dragCopiesOntoLock();
    void childDragCopiesOntoLock();
    void questionsKeepPercentSigns_data();
    void questionsKeepPercentSigns();

private:
    void prepareLocks();
    void waitOnline(lwStudioMainForm *w);
    // The window of the distribution cases: both boxes, the directory, a rights template.
    std::unique_ptr<lwStudioMainForm> openDistributionWindow();

    bool m_child = qEnvironmentVariableIsSet("LW_STAFF_DRAG_CHILD");

    LwTest::StaffdirSim m_directory;
    LockboxSim m_locks;
    std::unique_ptr<lwStudioMainForm> m_window; // shared by the distribution cases
};

void TestStaffBranch::initTestCase() {
    LwTest::isolateSettings();
    QVERIFY2(m_directory.start(), qPrintable(m_directory.errorString()));
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.boxes = 2;
    options.arguments = {"--server-name", "Tresor", "--members", "2"};
    QVERIFY2(m_locks.start(options), qPrintable(m_locks.errorString()));
    prepareLocks();
}

// Lock users of both boxes, next to the administrator (id 1, personnel number 4711, user 1):
// active users 2 and 4, an inactive user 3, and for the staff sample: Weiß (id 3) active,
// O'Brien (id 5) inactive, an inactive other member with Meier's personnel number 4714 and an
// active other member with Groß's 4716.
void TestStaffBranch::prepareLocks() {
    for (int box = 0; box < 2; ++box) {
        QVERIFY(m_locks.exec(box, "DELETE FROM MEMBERS WHERE ID <> 1"));
        QVERIFY(m_locks.exec(box, "DELETE FROM RIGHTS WHERE MEMBERS_ID <> 1"));
        QVERIFY(m_locks.exec(box, "UPDATE MEMBERS SET LOCKUSER = 1 WHERE ID = 1"));
        QVERIFY(m_locks.exec(
            box, "INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, ACTIVE, "
                 "PERSNUMBER, LOCKUSER, PASSWORD) VALUES "
                 "(700, 'Aktiv', 'A', '', 0, 1, 9000, 2, 'x'), "
                 "(701, 'Inaktiv', 'B', '', 0, 0, 9001, 3, 'x'), "
                 "(3, 'Weiß', 'Alt', '', 0, 1, 4713, 4, 'x'), "
                 "(5, 'OBrien', 'Alt', '', 0, 0, 4715, 6, 'x'), "
                 "(702, 'Meier', 'Alt', '', 0, 0, 4714, 7, 'x'), "
                 "(703, 'Anders', 'C', '', 0, 1, 4716, 8, 'x')"));
    }
}

void TestStaffBranch::init() {
    if (m_child != QByteArray(QTest::currentTestFunction()).startsWith("child"))
        QSKIP(m_child ? "runs in the parent" : "runs in a child process");
    lwMessageBox::clearAnswers();
    Utils::setTimeScale(1.0);
}

void TestStaffBranch::cleanup() {
    QCOMPARE(lwMessageBox::pendingAnswers(), 0); // every expected question was asked
    lwMessageBox::clearAnswers();
    Utils::setTimeScale(1.0);
}

std::unique_ptr<lwStudioMainForm> TestStaffBranch::openDistributionWindow() {
    Configurations::instance().settings().clear();
    StdRights rights;
    rights.rights = {QList<int>{2, 3}, QList<int>{5}, QList<int>{9}};
    rights.password = QStringLiteral("Geheim-1");
    Configurations::instance().saveStdRights(rights);
    storeHosts(m_locks, 2);
    Configurations::instance().setOrvalisHost(m_directory.host());
    return openWindow();
}

void TestStaffBranch::waitOnline(lwStudioMainForm *w) {
    QTRY_VERIFY2_WITH_TIMEOUT(std::all_of(w->connections.cbegin(), w->connections.cend(), online),
                              describe(w).constData(), Online);
}

// At start-up the stored host gives the branch: bold roles in their hierarchy, members under
// each of their roles, the texts with and without first name, sorted rows.
void TestStaffBranch::branchFromDirectory() {
    Configurations::instance().settings().clear();
    Configurations::instance().setOrvalisHost(m_directory.host());
    auto w = openWindow();
    QVERIFY(!w->startupCancelled());
    QTreeWidget *tree = w->findChild<mainTreeWidget *>("mainTree");
    QCOMPARE(tree->topLevelItemCount(), 2);
    lwTreeWidgetItem *root = w->staffBranch->staffRootItem;
    QCOMPARE(tree->topLevelItem(1), root);
    QCOMPARE(root->text(0), QStringLiteral("Orvalis"));
    QCOMPARE(root->kind, int(lwTreeWidgetItem::KindRoot));
    QVERIFY(!root->isExpanded());

    const QStringList topLevel = [&] {
        QStringList t;
        for (int i = 0; i < root->childCount(); ++i) {
            t << root->child(i)->text(0);
        }
        return t;
    }();
    QCOMPARE(topLevel,
             (QStringList{"Kasse", "Kassenprüfung", "Objektschutz", "Projektgruppe Übergabe",
                          "Revision & Prüfung", "Technik", "Tresor"}));
    for (const char *path :
         {"Technik", "Technik/Service", "Objektschutz/Sicherheit/Werttransport"}) {
        lwTreeWidgetItem *role = row(findPath(root, QString::fromUtf8(path)));
        QVERIFY2(role, path);
        QCOMPARE(role->kind, int(lwTreeWidgetItem::KindStaffRole));
        QVERIFY(role->font(0).bold());
        QVERIFY(!role->connection);
    }
    lwTreeWidgetItem *anna = row(findPath(root, "Technik/Müller, Anna (4711)"));
    lwTreeWidgetItem *annaAgain = row(findPath(root, "Technik/Service/Müller, Anna (4711)"));
    QVERIFY(anna && annaAgain && anna != annaAgain);
    QCOMPARE(anna->kind, int(lwTreeWidgetItem::KindStaffMember));
    QCOMPARE(anna->member().id, 1);
    QCOMPARE(anna->member().lockUser, -1);
    QCOMPARE(anna->member().active, 1);
    QCOMPARE(anna->member().persNumber, 4711);
    QVERIFY(!anna->font(0).bold());
    QVERIFY(findPath(root, "Tresor/Groß (4716)"));
    QVERIFY(findPath(root, "Kasse/Meier, Jr., Hans (4714)"));
    QVERIFY(findPath(root, "Technik/Service/Nachtschicht/Krüger, Maximilian (9007199254740993)"));
    QVERIFY(paths(root).filter("Köhler").isEmpty()); // inactive
    QVERIFY(paths(root).filter("Extern").isEmpty()); // no parent
    QCOMPARE(Configurations::instance().orvalisHost(), m_directory.host());
}

// The host dialog: cancelling changes nothing; OK stores the host as typed; an empty host
// removes the branch (the client stays); an unreachable directory leaves an empty branch.
void TestStaffBranch::hostDialog_data() {
    QTest::addColumn<bool>("branchBefore");
    QTest::addColumn<QString>("typed"); // "SIM": the running directory; "CLOSED": a dead port
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("staffRows"); // -1: no branch afterwards
    QTest::addColumn<QString>("storedAfter");

    QTest::newRow("cancel keeps branch and host") << true << "anders" << false << 7 << "SIM";
    QTest::newRow("cancel without branch") << false << "SIM" << false << -1 << "";
    QTest::newRow("empty host removes the branch") << true << "" << true << -1 << "";
    QTest::newRow("empty host without branch") << false << "" << true << -1 << "";
    QTest::newRow("new host builds the branch") << false << "SIM" << true << 7 << "SIM";
    QTest::newRow("unreachable directory: empty branch")
        << true << "CLOSED" << true << 0 << "CLOSED";
}

void TestStaffBranch::hostDialog() {
    QFETCH(bool, branchBefore);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(int, staffRows);
    QFETCH(QString, storedAfter);
    const QString closed = QStringLiteral("127.0.0.1:%1").arg(closedPort());
    auto resolve = [&](const QString &text) {
        return text == "SIM" ? m_directory.host() : text == "CLOSED" ? closed : text;
    };

    Configurations::instance().settings().clear();
    if (branchBefore) {
        Configurations::instance().setOrvalisHost(m_directory.host());
    }
    auto w = openWindow();
    QTreeWidget *tree = w->findChild<mainTreeWidget *>("mainTree");
    QCOMPARE(tree->topLevelItemCount(), branchBefore ? 2 : 1);
    OrvalisConnection *clientBefore = w->staffBranch->orvalisConnection;

    answerHostDialog(resolve(typed), ok);
    w->loadOrvalis();

    if (staffRows < 0) {
        QCOMPARE(tree->topLevelItemCount(), 1);
        QVERIFY(!w->staffBranch->staffRootItem);
        QCOMPARE(w->staffBranch->orvalisConnection, clientBefore); // the client is kept
    } else {
        QCOMPARE(tree->topLevelItemCount(), 2);
        QVERIFY(w->staffBranch->staffRootItem);
        QCOMPARE(w->staffBranch->staffRootItem->childCount(), staffRows);
        QCOMPARE(w->staffBranch->staffRootItem->text(0), QStringLiteral("Orvalis"));
    }
    QCOMPARE(Configurations::instance().orvalisHost(), resolve(storedAfter));
}

// While a load waits for a directory that does not answer, a second load (menu or direct) is
// refused: the running load keeps its client and rows, and the menu entry is disabled.
void TestStaffBranch::secondLoadRefused() {
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> held;
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection()) {
            held << s;
        }
    });
    Configurations::instance().settings().clear();
    auto w = openWindow();
    QAction *action = w->findChild<QAction *>("actionOrvalis_System_laden");
    QVERIFY(action && action->isEnabled());

    Utils::setTimeScale(0.02); // each query gives up after 1.2 s
    bool checked = false;
    QTimer::singleShot(100, this, [&] {
        OrvalisConnection *client = w->staffBranch->orvalisConnection;
        lwTreeWidgetItem *rootRow = w->staffBranch->staffRootItem;
        QVERIFY(w->staffBranch->isLoading());
        QVERIFY(!action->isEnabled());
        w->buildStaffTree(m_directory.host());
        w->loadOrvalis(); // shows no dialog while loading
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(w->staffBranch->orvalisConnection, client);
        QCOMPARE(w->staffBranch->staffRootItem, rootRow);
        checked = true;
    });
    w->buildStaffTree(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    QVERIFY(checked);
    QVERIFY(!w->staffBranch->isLoading());
    QVERIFY(action->isEnabled());
    QCOMPARE(w->staffBranch->staffRootItem->childCount(), 0);
    QVERIFY(!held.isEmpty());
}

// Which rows may be dragged and where a staff member may be dropped, on the real tree.
void TestStaffBranch::dragRules() {
    Configurations::instance().settings().clear();
    storeHosts(m_locks, 1);
    QSettings &s = Configurations::instance().settings();
    s.setValue("hostLength", 2);
    s.setValue("hosts/host1", QStringLiteral("127.0.0.1:%1").arg(closedPort())); // never reached
    Configurations::instance().setOrvalisHost(m_directory.host());
    auto w = openWindow();
    QTRY_VERIFY2_WITH_TIMEOUT(online(w->connections.at(0)), describe(w.get()).constData(), Online);
    QTRY_VERIFY_WITH_TIMEOUT(GuiDriver::rowOf(w->connections.at(1))->childCount() > 0 &&
                                 !GuiDriver::rowOf(w->connections.at(1))->isDisabled(),
                             Online);

    lwTreeWidgetItem *staffRoot = w->staffBranch->staffRootItem;
    lwTreeWidgetItem *member = staffRow(staffRoot, 1);
    lwTreeWidgetItem *otherMember = staffRow(staffRoot, 2);
    lwTreeWidgetItem *role = row(findPath(staffRoot, "Technik"));
    lwTreeWidgetItem *lockRow = GuiDriver::rowOf(w->connections.at(0));
    lwTreeWidgetItem *statusRow = row(lockRow->child(0));
    lwTreeWidgetItem *userRow = row(lockRow->child(1)->child(0));
    lwTreeWidgetItem *unreached = GuiDriver::rowOf(w->connections.at(1));
    QVERIFY(member && otherMember && role && userRow);
    QCOMPARE(unreached->kind, int(lwTreeWidgetItem::KindLockNew));
    QCOMPARE(userRow->kind, int(lwTreeWidgetItem::KindLockUser));

    QVERIFY(StaffDropRules::canDrag(member));
    QVERIFY(!StaffDropRules::canDrag(role));
    QVERIFY(!StaffDropRules::canDrag(staffRoot));
    QVERIFY(!StaffDropRules::canDrag(lockRow));
    QVERIFY(!StaffDropRules::canDrag(nullptr));

    QVERIFY(StaffDropRules::canDropOn(member, lockRow));
    QVERIFY(StaffDropRules::canDropOn(member, statusRow));
    QVERIFY(StaffDropRules::canDropOn(member, userRow));
    QVERIFY(!StaffDropRules::canDropOn(member, otherMember));
    QVERIFY(!StaffDropRules::canDropOn(member, role));
    QVERIFY(!StaffDropRules::canDropOn(member, unreached));
    QVERIFY(!StaffDropRules::canDropOn(member, unreached->child(0)));
    QVERIFY(!StaffDropRules::canDropOn(member, w->rootItem));
    QVERIFY(!StaffDropRules::canDropOn(member, nullptr)); // empty space
    QVERIFY(!StaffDropRules::canDropOn(nullptr, lockRow));
    w->pollTimer->stop();
    lockRow->setDisabled(true); // busy
    QVERIFY(!StaffDropRules::canDropOn(member, lockRow));
    lockRow->setDisabled(false);

    // A drag from outside the application (no source widget) is refused at once.
    auto *tree = w->findChild<mainTreeWidget *>("mainTree");
    tree->setCurrentItem(member);
    QMimeData mime;
    mime.setText("Müller");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &enter);
    QVERIFY(!enter.isAccepted());
    QVERIFY(!tree->draggedItem);
}

// A staff member dropped onto a lock system row: what reaches the box's database.
void TestStaffBranch::dropOntoLock_data() {
    QTest::addColumn<int>("staffId");
    QTest::addColumn<QList<int>>("answers");   // queued message box results
    QTest::addColumn<QStringList>("messages"); // expected message texts, in order
    QTest::addColumn<int>("writtenId");        // -1: nothing may be written
    QTest::addColumn<QString>("expectedRow");  // MEMBERS row of writtenId afterwards

    QTest::newRow("new member") << 2 << QList<int>{} << QStringList{} << 2
                                << "Schröder|Jörg|1|4712";
    QTest::newRow("existing active member, Abbrechen")
        << 3 << QList<int>{0}
        << QStringList{"Es existiert bereits Weiß, Jürgen (4713) auf dem Schloss. Daten "
                       "überschreiben?"}
        << -1 << "Weiß|Alt|1|4713";
    QTest::newRow("existing active member, OK")
        << 3 << QList<int>{1}
        << QStringList{"Es existiert bereits Weiß, Jürgen (4713) auf dem Schloss. Daten "
                       "überschreiben?"}
        << 3 << "Weiß|Jürgen|1|4713";
    QTest::newRow("inactive member with the same id")
        << 5 << QList<int>{} << QStringList{} << 5 << "O'Brien|Seán|1|4715";
    QTest::newRow("inactive member with the same personnel number")
        << 4 << QList<int>{} << QStringList{} << 702 << "Meier, Jr.|Hans|1|4714";
    QTest::newRow("personnel number of another active member")
        << 6 << QList<int>{0}
        << QStringList{"Es existiert bereits anderer Mitarbeiter als Groß,  (4716) mit der selben "
                       "Personalnummer auf dem Schloss."}
        << -1 << "Anders|C|1|4716";
}

void TestStaffBranch::dropOntoLock() {
    QFETCH(int, staffId);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, messages);
    QFETCH(int, writtenId);
    QFETCH(QString, expectedRow);

    if (!m_window) {
        m_window = openDistributionWindow();
    }
    lwStudioMainForm *w = m_window.get();
    waitOnline(w);
    lwTreeWidgetItem *source = staffRow(w->staffBranch->staffRootItem, staffId);
    QVERIFY(source);
    lwTreeWidgetItem *lockRow = GuiDriver::rowOf(w->connections.at(0));

    const int freeNumber = smallestFreeLockUser(m_locks, 0);
    const int changesBefore = changes(m_locks, 0);
    const int otherBoxChanges = changes(m_locks, 1);
    for (int answer : answers) {
        lwMessageBox::setNextAnswer(answer);
    }
    // The drop signal of the tree, as a drop onto the lock system row sends it.
    emit w->findChild<mainTreeWidget *>("mainTree")->orvalisMemberDropped(source, lockRow);
    QVERIFY(GuiDriver::commandsDone(w));

    QStringList asked;
    for (const lwMessageBox::Answered &a : lwMessageBox::takeAnswered()) {
        QCOMPARE(a.header, QStringLiteral("Tresor"));
        QCOMPARE(a.icon, int(lwMessageBox::IconAlert));
        asked << a.message;
    }
    QCOMPARE(asked, messages);
    QCOMPARE(changes(m_locks, 1), otherBoxChanges);
    if (writtenId < 0) {
        QCOMPARE(changes(m_locks, 0), changesBefore);
        QVERIFY(!lockRow->isDisabled()); // given back at once
        QCOMPARE(memberRow(m_locks, 0, staffId == 6 ? 703 : staffId), expectedRow);
        return;
    }
    QCOMPARE(memberRow(m_locks, 0, writtenId), expectedRow);
    QCOMPARE(
        m_locks
            .value(0, QStringLiteral("SELECT LOCKUSER FROM MEMBERS WHERE ID = %1").arg(writtenId))
            .toInt(),
        freeNumber);
    QCOMPARE(rightsOf(m_locks, 0, writtenId), (QList<int>{2, 3, 105, 209}));
    QCOMPARE(
        m_locks
            .value(0, QStringLiteral("SELECT PASSWORD FROM MEMBERS WHERE ID = %1").arg(writtenId))
            .toString(),
        QStringLiteral("Geheim-1"));
    if (writtenId != staffId) {
        QCOMPARE(memberRow(m_locks, 0, staffId), QStringLiteral("<none>"));
    }
    // The system reads its members again and comes back with the new lock user.
    waitOnline(w);
}

// "an alle Schlösser verteilen": every online system gets the member after "OK", none after
// "Abbrechen"; the menu lists one entry per online system.
void TestStaffBranch::distributeToAll_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("Abbrechen writes nothing") << 0;
    QTest::newRow("OK writes to every system") << 1;
}

void TestStaffBranch::distributeToAll() {
    QFETCH(int, answer);
    QVERIFY(m_window);
    lwStudioMainForm *w = m_window.get();
    waitOnline(w);
    lwTreeWidgetItem *source = staffRow(w->staffBranch->staffRootItem, 7); // Bäcker, Lütfiye
    QVERIFY(source);

    const QList<MemberDistribution::MenuEntry> entries =
        MemberDistribution::menuEntries(*w->fleet, w->rows, source);
    QStringList texts;
    for (const auto &e : entries) {
        texts << e.text + (e.enabled ? "" : " (aus)");
    }
    QCOMPARE(texts, (QStringList{"Bäcker, Lütfiye (aus)", "an alle Schlösser verteilen",
                                 "--> Tresor", "--> Tresor-1"}));
    const int before[2] = {changes(m_locks, 0), changes(m_locks, 1)};
    lwMessageBox::setNextAnswer(answer);
    MemberDistribution::choose(*w->fleet, *w->operations, w->rows, source, entries, 1);
    QVERIFY(GuiDriver::commandsDone(w));
    const QList<lwMessageBox::Answered> asked = lwMessageBox::takeAnswered();
    QCOMPARE(asked.size(), qsizetype(1));
    QCOMPARE(asked.at(0).header, QStringLiteral("Mitarbeiter Speichern"));
    QCOMPARE(asked.at(0).message,
             QStringLiteral("Bäcker, Lütfiye (4717) an alle Schlösser übertragen?"));
    QVERIFY(!w->distributing);
    for (int box = 0; box < 2; ++box) {
        if (answer == 1) {
            QCOMPARE(memberRow(m_locks, box, 7), QStringLiteral("Bäcker|Lütfiye|1|4717"));
            QCOMPARE(rightsOf(m_locks, box, 7), (QList<int>{2, 3, 105, 209}));
        } else {
            QCOMPARE(changes(m_locks, box), before[box]);
            QCOMPARE(memberRow(m_locks, box, 7), QStringLiteral("<none>"));
        }
    }
    waitOnline(w);
}

// The offscreen platform ends every drag at once with nothing dropped, so a drag there never
// reaches a drop: this case runs in a child process on the "minimal" platform, whose drag is
// Qt's own drag loop.
void TestStaffBranch::dragCopiesOntoLock() {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LW_STAFF_DRAG_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("childDragCopiesOntoLock")});
    QVERIFY(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             output.constData());
    QVERIFY2(output.contains("PASS   : TestStaffBranch::childDragCopiesOntoLock()"),
             output.constData());
}

// A staff member dragged with the mouse onto a lock system, through the view's own startDrag
// and the platform's drag loop (QDrag::exec, a nested event loop that the mouse events sent
// from a timer end): the member is copied to the lock, and the staff branch keeps every row
// with its text, the dragged one included.
void TestStaffBranch::childDragCopiesOntoLock() {
    m_window = openDistributionWindow();
    lwStudioMainForm *w = m_window.get();
    waitOnline(w);
    w->pollTimer->stop(); // no rebuild greys the target meanwhile
    w->resize(900, 900);
    w->show();
    auto *tree = w->findChild<mainTreeWidget *>("mainTree");
    lwTreeWidgetItem *root = w->staffBranch->staffRootItem;
    lwTreeWidgetItem *source = staffRow(root, 5); // O'Brien, Seán (4715)
    lwTreeWidgetItem *target = GuiDriver::rowOf(w->connections.at(1));
    QVERIFY(source && !target->isDisabled());
    for (theLwConnection *record : w->connections)
        GuiDriver::rowOf(record)->setExpanded(false);
    for (QTreeWidgetItem *p = source->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(source);
    const QPoint from = tree->visualItemRect(source).center();
    const QPoint to = tree->visualItemRect(target).center();
    QVERIFY(tree->viewport()->rect().contains(from) && tree->viewport()->rect().contains(to));
    const QStringList branchBefore = paths(root);
    const int changesBefore = changes(m_locks, 1);
    QCOMPARE(memberRow(m_locks, 1, 5), QStringLiteral("OBrien|Alt|0|4715"));

    QWidget *viewport = tree->viewport();
    auto mouse = [viewport](QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
        QMouseEvent event(type, pos, viewport->mapToGlobal(pos), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    // Runs inside the drag loop: over the lock system, then the button goes up there.
    bool dropped = false;
    QTimer::singleShot(0, viewport, [&] {
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
        dropped = true;
    });
    // Ends a drag that was never dropped, so that a fault cannot hang the suite.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, viewport, [viewport] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(viewport, &escape);
    });
    guard.start(Online);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    QCOMPARE(tree->currentItem(), source);
    const QPoint step(QApplication::startDragDistance() + 4, 0);
    mouse(QEvent::MouseMove, from + step / 2, Qt::LeftButton);
    mouse(QEvent::MouseMove, from + step, Qt::LeftButton); // starts the drag; returns after it
    guard.stop();
    QVERIFY(dropped);
    QVERIFY(GuiDriver::commandsDone(w));

    QVERIFY(changes(m_locks, 1) > changesBefore);
    QCOMPARE(memberRow(m_locks, 1, 5), QStringLiteral("O'Brien|Seán|1|4715"));
    QCOMPARE(staffRow(root, 5), source);
    QCOMPARE(source->text(0), QStringLiteral("O'Brien, Seán (4715)"));
    QCOMPARE(paths(root), branchBefore);
    m_window.reset();
}

// Names meet numbers in one pass: a "%1" in a name stays as typed in every question.
void TestStaffBranch::questionsKeepPercentSigns_data() {
    QTest::addColumn<int>("staffId");
    QTest::addColumn<bool>("toAll"); // the staff menu's "an alle Schlösser verteilen"
    QTest::addColumn<QString>("message");
    QTest::newRow("overwrite an active lock user")
        << 3 << false
        << "Es existiert bereits Weiß%1, Jür%2gen (4713) auf dem Schloss. Daten überschreiben?";
    QTest::newRow("personnel number of another member")
        << 6 << false
        << "Es existiert bereits anderer Mitarbeiter als Groß%1, Jür%2gen (4716) mit der selben "
           "Personalnummer auf dem Schloss.";
    QTest::newRow("to every lock system")
        << 7 << true << "Bäcker%1, Jür%2gen (4717) an alle Schlösser übertragen?";
}

void TestStaffBranch::questionsKeepPercentSigns() {
    QFETCH(int, staffId);
    QFETCH(bool, toAll);
    QFETCH(QString, message);
    QVERIFY(m_window);
    lwStudioMainForm *w = m_window.get();
    waitOnline(w);
    lwTreeWidgetItem *source = staffRow(w->staffBranch->staffRootItem, staffId);
    QVERIFY(source);
    const LockMember original = source->member();
    LockMember percent = original;
    percent.lastName += QStringLiteral("%1");
    percent.firstName = QStringLiteral("Jür%2gen");
    source->setStaffMember(percent);
    const int before[2] = {changes(m_locks, 0), changes(m_locks, 1)};
    lwMessageBox::setNextAnswer(0); // "Abbrechen"
    if (toAll) {
        MemberDistribution::choose(*w->fleet, *w->operations, w->rows, source,
                                   MemberDistribution::menuEntries(*w->fleet, w->rows, source), 1);
        QVERIFY(GuiDriver::commandsDone(w));
    } else {
        emit w->findChild<mainTreeWidget *>("mainTree")
            ->orvalisMemberDropped(source, GuiDriver::rowOf(w->connections.at(0)));
        QVERIFY(GuiDriver::commandsDone(w));
    }
    source->setStaffMember(original);
    const QList<lwMessageBox::Answered> asked = lwMessageBox::takeAnswered();
    QCOMPARE(asked.size(), qsizetype(1));
    QCOMPARE(asked.at(0).message, message);
    QCOMPARE(changes(m_locks, 0), before[0]);
    QCOMPARE(changes(m_locks, 1), before[1]);
}

QTEST_MAIN(TestStaffBranch)
#include "tst_staffbranch.moc"
