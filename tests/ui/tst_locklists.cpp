// Adding a lock system and the lock list files through the real main window, offscreen, with
// isolated settings and real files: the dialog, the exact bytes saved, loading with every
// reading rule, cancelled dialogs, and the error boxes of files that cannot be read or written
// (a failed save keeps the earlier file). Lock systems only ever point at 127.0.0.1.
#include "GuiDriver.h"

#include "TestSupport.h"

#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "settings/Configurations.h"
#include "ui/FileDialogs.h"
#include "ui/lwMessageBox.h"
#include "ui/newLockwardenForm.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

#include <sys/fsuid.h>
#include <unistd.h>

using namespace GuiDriver;

namespace {

// Presses the left mouse button on the window's tool button with this object name, which runs that
// toolbar command.
void click(lwStudioMainForm *w, const char *button) {
    QTest::mouseClick(part<QToolButton>(w, button), Qt::LeftButton);
}

// Writes the host list in the settings form the window reads when it opens: a "hostLength" count
// and one "hosts/hostN" key per entry, N from 0; {"a", "b"} gives hostLength 2, hosts/host0 a,
// hosts/host1 b. Keys beyond the count are not removed, which holds only because init clears the
// settings before each test.
void storeHosts(const QStringList &hosts) {
    QSettings &s = Configurations::instance().settings();
    s.setValue("hostLength", int(hosts.size()));
    for (int i = 0; i < hosts.size(); ++i)
        s.setValue(QStringLiteral("hosts/host%1").arg(i), hosts[i]);
}

// The lock systems of the window as host specifications, in list order.
QStringList hostsOf(lwStudioMainForm *w) {
    QStringList hosts;
    for (const theLwConnection *record : w->connections) {
        const LwLoginData login = record->connection->status()->login();
        hosts << (login.port == 443 ? login.host
                                    : QStringLiteral("%1:%2").arg(login.host).arg(login.port));
    }
    return hosts;
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    // A file that cannot be opened yields a marker rather than an empty array, so it never equals
    // expected bytes, not even an empty expectation.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // True only if the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool sameIcon(const QIcon &icon, const QString &path) {
    // Compares 16-pixel renderings because QIcon has no equality of its own; a null icon never
    // matches.
    return !icon.isNull() && icon.pixmap(16).toImage() == QIcon(path).pixmap(16).toImage();
}

// The root row's text while no list file has been loaded or saved; the cancel and failure cases
// check that it stays.
const QString defaultListName = QStringLiteral("Lockwarden Schlösser");

} // namespace

// Each test opens its own main window through openWith; m_dir holds the list files and lives for
// the whole run.
class TestLockLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void addDialog();
    void addLockSystem_data();
    void addLockSystem();
    void saveList();
    void failedSaveKeepsEarlierFile();
    void loadList_data();
    void loadList();

private:
    // The window reads the stored host list when it opens, so the hosts are stored before it is
    // created.
    std::unique_ptr<lwStudioMainForm> openWith(const QStringList &hosts);
    QTemporaryDir m_dir;
};

// Settings are isolated before anything reads them, so no real configuration is touched or
// changed.
void TestLockLists::initTestCase() {
    LwTest::isolateSettings();
    QVERIFY(m_dir.isValid());
}

void TestLockLists::init() {
    // Each test starts from empty settings and no queued answers, so only the hosts it stores and
    // the answers it queues take part.
    Configurations::instance().settings().clear();
    lwMessageBox::clearAnswers();
    FileDialogs::clearAnswers();
}

void TestLockLists::cleanup() {
    // An answer still queued means a dialog the test expected never appeared.
    QCOMPARE(FileDialogs::pendingAnswers(), 0); // every expected dialog was asked
    QCOMPARE(lwMessageBox::pendingAnswers(), 0);
    FileDialogs::clearAnswers();
}

std::unique_ptr<lwStudioMainForm> TestLockLists::openWith(const QStringList &hosts) {
    storeHosts(hosts);
    return openWindow(1, QStringLiteral("x"));
}

void TestLockLists::addDialog() {
    QWidget owner;
    newLockwardenForm form(&owner);
    // Checks the dialog's look: its own frameless, translucent window, fixed size, texts, panel
    // colour and picture.
    QVERIFY(form.isWindow()); // a window of its own over its parent, not a child widget
    QCOMPARE(form.windowTitle(), QStringLiteral("Neues Lock Warden Schloss hinzufügen"));
    QVERIFY(sameIcon(form.windowIcon(), ":/folder-shared-connect.png"));
    QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(form.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(form.size(), QSize(390, 180));
    QVERIFY(!form.isAccepted());
    QCOMPARE(part<QLabel>(&form, "labelHost")->text(), QStringLiteral("Hosname / IP"));
    auto *box = part<QDialogButtonBox>(&form, "buttonBox");
    QCOMPARE(box->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Ok"));
    QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    auto *panel = part<QFrame>(&form, "frame");
    QCOMPARE(panel->styleSheet(), QStringLiteral("background-color: rgba(210,210, 210, 100%);"));
    // The lock picture lies over the panel's left edge.
    auto *picture = part<QLabel>(&form, "label");
    QCOMPARE(picture->pixmap().toImage(), QPixmap(":/lock.png").toImage());
    // Both checks together mean the picture straddles the panel's left edge rather than sitting
    // beside it.
    QVERIFY(picture->geometry().left() < panel->geometry().left());
    QVERIFY(picture->geometry().right() > panel->geometry().left());

    // Dragged anywhere with the mouse: the grab point stays under the pointer.
    form.move(100, 100);
    // Trace: the form is at (100,100) and the press is at global (150,130), a grab offset of
    // (50,30); the move to global (190,155) must place the form at (190-50, 155-30) = (140,125).
    const QPoint grab(150, 130);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 30), QPointF(grab), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 30), QPointF(grab + QPoint(40, 25)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &move);
    QCOMPARE(form.pos(), QPoint(140, 125));
}

void TestLockLists::addLockSystem_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("hosts"); // after the one lock system already there

    QTest::newRow("host and port") << "127.0.0.1:8443" << true << QStringList{"127.0.0.1:8443"};
    QTest::newRow("default port") << "127.0.0.1:443" << true << QStringList{"127.0.0.1"};
    // An empty entry is still accepted and stored as an empty host.
    QTest::newRow("empty host") << "" << true << QStringList{""};
    // Cancel adds nothing and leaves listChanged false.
    QTest::newRow("Abbrechen") << "127.0.0.1:9" << false << QStringList{};
}

void TestLockLists::addLockSystem() {
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QStringList, hosts);
    auto w = openWith({"127.0.0.1:1"});
    QVERIFY(w);
    // The click below blocks while the dialog runs modally; this handler fills and closes it once
    // it opens. The row values are captured by copy.
    whenModal<newLockwardenForm>([=](newLockwardenForm *form) {
        part<QLineEdit>(form, "lineEdit")->setText(typed);
        auto *box = part<QDialogButtonBox>(form, "buttonBox");
        QTest::mouseClick(box->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    click(w.get(), "toolButtonNewLw");
    // No modal dialog may be left open after the command returns.
    QVERIFY(QApplication::activeModalWidget() == nullptr);

    const QStringList all = QStringList{"127.0.0.1:1"} + hosts;
    QCOMPARE(hostsOf(w.get()), all);
    QCOMPARE(w->rootItem->childCount(), all.size());
    // The window's list and the one saved in the settings must agree, in the same order.
    QCOMPARE(Configurations::instance().hostList(), all);
    QCOMPARE(w->listChanged, ok);
    if (ok)
        QCOMPARE(GuiDriver::rowOf(w->connections.last())->text(0),
                 LockwardenConnection::parseHostSpec(typed).host);
}

void TestLockLists::saveList() {
    auto w = openWith({"127.0.0.1", "127.0.0.1:8443"});
    QVERIFY(w);
    // Set so the cancelled save can be seen to keep it and the successful save to clear it.
    w->listChanged = true;
    Configurations::instance().setLoadHostDirectory("/start/dir");
    const QString dir = m_dir.filePath("save");
    QVERIFY(QDir().mkpath(dir));
    const QString file = dir + "/Filiale Nord.csv";

    // Cancelled: nothing changes.
    FileDialogs::setNextFileName(QString());
    click(w.get(), "toolButtonSave");
    QList<FileDialogs::Asked> asked = FileDialogs::takeAsked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].kind, FileDialogs::Asked::Save);
    QCOMPARE(asked[0].caption, QStringLiteral("IP Listendatei"));
    QCOMPARE(asked[0].text, QStringLiteral("/start/dir"));
    QCOMPARE(asked[0].filter, QStringLiteral("*.csv"));
    QVERIFY(w->listChanged);
    QCOMPARE(w->rootItem->text(0), defaultListName);
    QCOMPARE(Configurations::instance().loadHostDirectory(), QStringLiteral("/start/dir"));
    QVERIFY(!QFile::exists(file));

    // Saved: exact bytes, the list named after the file, its directory remembered.
    FileDialogs::setNextFileName(file);
    click(w.get(), "toolButtonSave");
    // Format: a tab-separated header, then type 5 and the host spec per system with empty name and
    // version columns; every line ends in a tab and CRLF.
    QCOMPARE(readFile(file), QByteArray("Typ\tIP\tBezeichnung\tVersion\t\r\n"
                                        "5\t127.0.0.1\t\t\t\r\n"
                                        "5\t127.0.0.1:8443\t\t\t\r\n"));
    QCOMPARE(w->rootItem->text(0), QStringLiteral("Filiale Nord"));
    QCOMPARE(Configurations::instance().listName(), QStringLiteral("Filiale Nord"));
    QCOMPARE(Configurations::instance().loadHostDirectory(), dir);
    QVERIFY(!w->listChanged);
    // The save leaves no extra file beside the list in the directory.
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"Filiale Nord.csv"}); // no leftovers

    // And read back by the load command, which starts in the remembered directory.
    w->listChanged = true;
    // Drops the dialogs asked so far so that only the load's dialog is counted below.
    FileDialogs::takeAsked();
    FileDialogs::setNextFileName(file);
    click(w.get(), "toolButtonLoad");
    asked = FileDialogs::takeAsked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].kind, FileDialogs::Asked::Open);
    QCOMPARE(asked[0].caption, QStringLiteral("IP Listendatei"));
    QCOMPARE(asked[0].text, dir);
    QCOMPARE(asked[0].filter, QStringLiteral("*.csv"));
    // Loading the saved file gives back the same systems in the same order.
    QCOMPARE(hostsOf(w.get()), QStringList({"127.0.0.1", "127.0.0.1:8443"}));
    QVERIFY(!w->listChanged);
}

void TestLockLists::failedSaveKeepsEarlierFile() {
    auto w = openWith({"127.0.0.1:1", "127.0.0.1:2"});
    QVERIFY(w);
    w->listChanged = true;
    const QString dir = m_dir.filePath("readonly");
    QVERIFY(QDir().mkpath(dir));
    const QString file = dir + "/Liste.csv";
    const QByteArray earlier = "Typ\tIP\tBezeichnung\tVersion\t\r\n5\t127.0.0.1:7\t\t\t\r\n";
    QVERIFY(writeFile(file, earlier));
    // Others get read and search on the temporary directory so the ordinary user id set below can
    // reach the files inside it.
    QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadOther |
                                                    QFile::ExeOther));
    // The directory loses write permission while the file itself stays writable for everyone, so
    // the test shows the earlier file is kept when the save cannot go ahead in that directory.
    QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                           QFile::ExeOther));
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                            QFile::WriteOther));

    // As root, file permissions bind only once this thread acts as an ordinary user.
    const bool asRoot = geteuid() == 0;
    // setfsuid changes only the ids used for this thread's file access checks; it is set back to 0
    // right after the click so the permission change below is made as before.
    if (asRoot)
        setfsuid(65534);
    FileDialogs::setNextFileName(file);
    // Cancel answers the error box that the failed save shows.
    FileDialogs::setNextAnswer(QMessageBox::Cancel);
    click(w.get(), "toolButtonSave");
    if (asRoot)
        setfsuid(0);
    // Restores write permission so the temporary directory and its contents can be removed later.
    QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QList<FileDialogs::Asked> asked = FileDialogs::takeAsked();
    // First the save dialog, then the error question.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[1].kind, FileDialogs::Asked::Question);
    QCOMPARE(asked[1].caption, QStringLiteral("IP Listendatei"));
    QCOMPARE(asked[1].text, QStringLiteral("Die Datei konnte nicht gespeichert werden"));
    QCOMPARE(asked[1].buttons, int(QMessageBox::Cancel));
    QCOMPARE(readFile(file), earlier);
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"Liste.csv"});
    QVERIFY(w->listChanged);
    QCOMPARE(w->rootItem->text(0), defaultListName);
    // No list name is stored because nothing was saved, and init cleared the settings.
    QCOMPARE(Configurations::instance().listName(), QString());
    // The directory is remembered even though the file could not be written.
    QCOMPARE(Configurations::instance().loadHostDirectory(), dir);
}

void TestLockLists::loadList_data() {
    QTest::addColumn<QString>("name");       // file name in the test directory; "" cancels
    QTest::addColumn<QByteArray>("content"); // null: the file does not exist
    QTest::addColumn<QStringList>("hosts");  // the lock systems afterwards
    QTest::addColumn<QString>("listName");   // the root row's text afterwards

    const QStringList before{"127.0.0.1:1", "127.0.0.1:2"};
    // Quotes around a host are removed, repeated hosts are kept once, types 5, 6 and "5a" are read
    // while type 7 is skipped, LF line ends are accepted, and the list takes the file name without
    // ".csv".
    QTest::newRow("every reading rule")
        << "Filiale Nord.csv"
        << QByteArray("Typ\tIP\tBezeichnung\tVersion\t\n"
                      "5\t\"127.0.0.1:8443\"\t\t\t\n"
                      "5\t127.0.0.1:8443\t\t\t\n"
                      "6\t127.0.0.1\tZentrale\t2.4\t\n"
                      "7\t127.0.0.1:7\t\t\t\n"
                      "5a\t127.0.0.1:9\t\t\t\n"
                      "5\t127.0.0.1\t\t\t\n")
        << QStringList{"127.0.0.1:8443", "127.0.0.1", "127.0.0.1:9"} << "Filiale Nord";
    // A file with only the header empties the list and still names it after the file.
    QTest::newRow("header only") << "leer.csv" << QByteArray("Typ\tIP\tBezeichnung\tVersion\t\r\n")
                                 << QStringList{} << "leer";
    // The file is never written, so reading fails, an error box appears and the earlier list and
    // name stay.
    QTest::newRow("cannot be read") << "fehlt.csv" << QByteArray() << before << defaultListName;
    QTest::newRow("cancelled") << "" << QByteArray() << before << defaultListName;
}

void TestLockLists::loadList() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, hosts);
    QFETCH(QString, listName);
    const QStringList before{"127.0.0.1:1", "127.0.0.1:2"};
    auto w = openWith(before);
    QVERIFY(w);
    w->listChanged = true;
    Configurations::instance().setLoadHostDirectory("/start/dir");
    const QString dir = m_dir.filePath("load");
    QVERIFY(QDir().mkpath(dir));
    // An empty name gives a null file name, which the dialog answer treats as cancelled.
    const QString file = name.isEmpty() ? QString() : dir + "/" + name;
    if (!content.isNull())
        QVERIFY(writeFile(file, content));
    // A named file with no content is never created, so the load must fail to read it.
    const bool unreadable = !name.isEmpty() && content.isNull();

    FileDialogs::setNextFileName(file);
    if (unreadable)
        FileDialogs::setNextAnswer(QMessageBox::Cancel);
    click(w.get(), "toolButtonLoad");

    const bool loaded = !content.isNull();
    QCOMPARE(hostsOf(w.get()), hosts);
    QCOMPARE(w->rootItem->childCount(), hosts.size());
    QCOMPARE(Configurations::instance().hostList(), hosts);
    QCOMPARE(w->rootItem->text(0), listName);
    QCOMPARE(Configurations::instance().listName(), loaded ? listName : QString());
    // Only a successful load clears the changed flag; a failed or cancelled one leaves it set.
    QCOMPARE(w->listChanged, !loaded);
    // The chosen file's directory is remembered even when reading fails; only a cancel keeps the
    // earlier one.
    QCOMPARE(Configurations::instance().loadHostDirectory(),
             name.isEmpty() ? QStringLiteral("/start/dir") : dir);
    const QList<FileDialogs::Asked> asked = FileDialogs::takeAsked();
    // A failed read adds the error question after the open dialog.
    QCOMPARE(asked.size(), unreadable ? 2 : 1);
    if (unreadable) {
        QCOMPARE(asked[1].kind, FileDialogs::Asked::Question);
        QCOMPARE(asked[1].caption, QStringLiteral("IP Listendatei"));
        QCOMPARE(asked[1].text, QStringLiteral("Die Datei konnte nicht gelesen werden"));
        QCOMPARE(asked[1].buttons, int(QMessageBox::Cancel));
    }
    if (loaded)
        QVERIFY(w->selectedConnection == nullptr);
}

QTEST_MAIN(TestLockLists)
#include "tst_locklists.moc"
