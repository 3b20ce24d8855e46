// The real main window, offscreen, against two stand-in lock boxes over HTTPS while one of them
// misbehaves: it goes silent in the middle of the connection chain, answers garbage, drops the
// connection, answers after the console's limit, presents another certificate, or is killed and
// started again. Every case checks what the lock system's row says meanwhile, that the GUI
// thread never stalls (a 10 ms heartbeat runs through the whole case), that the console comes
// back on its own once the box does, and that nothing it wrote is lost or half applied.
#include "GuiDriver.h"

#include "LockboxSim.h"
#include "TestSupport.h"

#include "api/LwLockStatus.h"
#include "api/LwTcpApi.h"
#include "locks/LockListFile.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "settings/Configurations.h"
#include "ui/FileDialogs.h"
#include "ui/lwMessageBox.h"
#include "util/Utils.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <memory>

using namespace GuiDriver;

namespace {

// Protocol time runs at 1/40: the watchdog ticks every 25 ms and abandons a silent chain after
// about 1.5 s; the 20-second limit of a change is 0.5 s, the 60-second limit 1.5 s.
constexpr double TimeScale = 0.025;
// Guard for anything that should happen within a few watchdog periods.
constexpr int Guard = 30000;
// The GUI thread's longest gap between two heartbeats that still counts as responsive: the
// 60-second limit at this scale. A GUI thread that blocked in a wait for a reply of the lock
// time, a remote release, a controller command or a reconnect would stay blocked at least that
// long, and a deadlocked one forever. Work on the GUI thread (building a dialog, rebuilding a
// branch) stays well below it even under sanitizers on a heavily loaded machine (600 ms seen
// with a load of 17 on two cores, under 150 ms without sanitizers).
constexpr qint64 StallBoundMs = 1500;

constexpr qint64 Admin = LockboxSim::AdminId;

// Measures the longest gap between two ticks of a 10 ms timer on the GUI thread. The test's own
// blocking calls to the stand-in (control requests, restarting the process) are left out.
class StallMeter {
public:
    StallMeter() {
        m_timer.setInterval(10);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
    }
    void start() {
        m_worst = 0;
        m_beats = 0;
        m_paused = false;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop() {
        beat();
        m_timer.stop();
    }
    // Runs `f` (a blocking call of the test itself) outside the measurement.
    template <typename F> auto outside(F &&f) {
        beat();
        m_paused = true;
        struct Resume {
            StallMeter *meter;
            ~Resume() {
                meter->m_paused = false;
                meter->m_last = meter->m_clock.elapsed();
            }
        } resume{this};
        return f();
    }
    qint64 worst() const { return m_worst; }
    int beats() const { return m_beats; }

private:
    void beat() {
        if (!m_clock.isValid())
            return;
        const qint64 now = m_clock.elapsed();
        if (!m_paused) {
            m_worst = std::max(m_worst, now - m_last);
            ++m_beats;
        }
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
    int m_beats = 0;
    bool m_paused = false;
};

QString statusText(const lwTreeWidgetItem *lockRow) {
    return lockRow->childCount() > 0 ? lockRow->child(0)->text(0) : QString();
}

// The row shows `text` as its status and no worker or redraw is due.
bool shows(const theLwConnection *record, const QString &text) {
    const LwLockStatus *s = record->connection->status();
    return !GuiDriver::rowOf(record)->isDisabled() && !s->updating.load() && !s->changed.load() &&
           polled(GuiDriver::rowOf(record)) && statusText(GuiDriver::rowOf(record)) == text;
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// Online with exactly these lock users under "Benutzer".
bool showsOnline(const theLwConnection *record, const QStringList &users) {
    if (!shows(record, QStringLiteral("Online: %1").arg(Admin)) ||
        !record->connection->status()->ready())
        return false;
    const QTreeWidgetItem *group = userGroup(GuiDriver::rowOf(record));
    return group && sorted(childTexts(group)) == users;
}

QString describe(const theLwConnection *record) {
    const LwLockStatus *s = record->connection->status();
    return QStringLiteral("%1 [%2state %3, ready %4%5%6]: %7")
        .arg(GuiDriver::rowOf(record)->text(0),
             GuiDriver::rowOf(record)->isDisabled() ? "greyed, " : "")
        .arg(s->state())
        .arg(s->ready())
        .arg(s->changed.load() ? ", changed" : "", s->updating.load() ? ", updating" : "")
        .arg(childTexts(GuiDriver::rowOf(record)).join(QStringLiteral(" / ")));
}

// Members the console adds to each box for the write cases.
const QString releaseMember = QStringLiteral("Fernfreigabe, Rita (9010)");
const QString deleteBefore = QStringLiteral("Löschbar, Lutz (9020)");
const QString deleteDuring = QStringLiteral("Bleibt, Bernd (9030)");

} // namespace

class TestFaultInjection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void chainFaults_data();
    void chainFaults();
    void writesDuringFault_data();
    void writesDuringFault();
    void certificateChanged();
    void killedAndRestarted();
    // Runs last: what the console wrote before and during the faults.
    void nothingLostOrCorrupted();

private:
    theLwConnection *faulty() const { return m_window->connections.at(0); }
    theLwConnection *healthy() const { return m_window->connections.at(1); }
    // Lock users a box holds, as the tree lists them.
    QStringList boxUsers(int box);
    QList<QVariantList> boxRows(int box, const QString &sql);
    bool waitOnline(int box);
    // "Aktualisieren" on a lock system's row, as the user does.
    void refresh(theLwConnection *record);
    void select(QTreeWidgetItem *item);
    // Runs one remote release of `user` on box 0 and returns the texts of the boxes answered.
    QStringList releaseOn(const QString &user);
    // Deletes `user` of box 0 as the user does (Delete key, "OK").
    QStringList deleteOn(const QString &user);

    StallMeter m_meter;
    LockboxSim m_sim;
    std::unique_ptr<lwStudioMainForm> m_window;
    QTemporaryDir m_dir;
    QString m_listFile;
    QByteArray m_listBytes;
    QStringList m_hosts;
    QList<QByteArray> m_pins;
    QList<QList<QVariantList>> m_members; // each box's MEMBERS after the writes before the faults
    QList<int> m_changes;                 // each box's CHANGES rows then
    int m_releases = 0;                   // releases box 0 carried out, expected
    QElapsedTimer m_caseClock;
    QStringList m_stalls; // "case: worst gap" for the report
    qint64 m_worstStall = 0;
};

QList<QVariantList> TestFaultInjection::boxRows(int box, const QString &sql) {
    return m_meter.outside([&] { return m_sim.query(box, sql); });
}

QStringList TestFaultInjection::boxUsers(int box) {
    QStringList users;
    for (const QVariantList &m :
         boxRows(box, "SELECT LASTNAME, FIRSTNAME, PERSNUMBER FROM MEMBERS WHERE ACTIVE <> 0")) {
        users << (m[1].toString().isEmpty()
                      ? QStringLiteral("%1 (%2)").arg(m[0].toString(), m[2].toString())
                      : QStringLiteral("%1, %2 (%3)")
                            .arg(m[0].toString(), m[1].toString(), m[2].toString()));
    }
    return sorted(users);
}

bool TestFaultInjection::waitOnline(int box) {
    const theLwConnection *record = m_window->connections.at(box);
    const QStringList users = boxUsers(box);
    return QTest::qWaitFor([&] { return showsOnline(record, users); }, Guard);
}

void TestFaultInjection::select(QTreeWidgetItem *item) {
    auto *tree = part<QTreeWidget>(m_window.get(), "mainTree");
    tree->clearSelection();
    tree->setCurrentItem(item);
}

void TestFaultInjection::refresh(theLwConnection *record) {
    select(GuiDriver::rowOf(record));
    QCOMPARE(m_window->selectedConnection, record);
    m_window->contextReload();
    QVERIFY(GuiDriver::commandsDone(m_window));
}

QStringList TestFaultInjection::releaseOn(const QString &user) {
    lwTreeWidgetItem *row = findRow(GuiDriver::rowOf(faulty()), user);
    if (!row)
        return {QStringLiteral("no row %1").arg(user)};
    select(row);
    lwMessageBox::setNextAnswer(1); // the question
    lwMessageBox::setNextAnswer(1); // the result
    m_window->contextDoKF();
    if (!GuiDriver::commandsDone(m_window))
        return {QStringLiteral("the command did not end")};
    QStringList texts;
    for (const lwMessageBox::Answered &a : lwMessageBox::takeAnswered())
        texts << a.message;
    return texts;
}

QStringList TestFaultInjection::deleteOn(const QString &user) {
    lwTreeWidgetItem *row = findRow(GuiDriver::rowOf(faulty()), user);
    if (!row)
        return {QStringLiteral("no row %1").arg(user)};
    select(row);
    part<QTreeWidget>(m_window.get(), "mainTree")->setFocus();
    lwMessageBox::setNextAnswer(1);
    QTest::keyRelease(part<QTreeWidget>(m_window.get(), "mainTree"), Qt::Key_Delete);
    if (!GuiDriver::commandsDone(m_window))
        return {QStringLiteral("the command did not end")};
    QStringList texts;
    for (const lwMessageBox::Answered &a : lwMessageBox::takeAnswered())
        texts << a.message;
    return texts;
}

void TestFaultInjection::initTestCase() {
    LwTest::isolateSettings();
    QVERIFY(m_dir.isValid());
    // Before any client exists: each one starts its watchdog timer with the scaled second.
    Utils::setTimeScale(TimeScale);

    // The heartbeat sees a blocked GUI thread: a block as long as the bound shows as such a gap.
    m_meter.start();
    QTimer::singleShot(20, [] { QThread::msleep(StallBoundMs); });
    QTest::qWait(100 + int(StallBoundMs));
    m_meter.stop();
    QVERIFY2(m_meter.worst() >= StallBoundMs, qPrintable(QString::number(m_meter.worst())));

    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.boxes = 2;
    options.arguments = {"--server-name", "Tresor", "--members", "8"};
    QVERIFY2(m_sim.start(options), qPrintable(m_sim.errorString()));
    for (int box = 0; box < 2; ++box) {
        QVERIFY(m_sim.exec(box, "INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, "
                                "ACTIVE, PERSNUMBER, LOCKUSER, PASSWORD) VALUES "
                                "(901, 'Fernfreigabe', 'Rita', '', 0, 1, 9010, 91, 'x'), "
                                "(902, 'Löschbar', 'Lutz', '', 0, 1, 9020, 92, 'x'), "
                                "(903, 'Bleibt', 'Bernd', '', 0, 1, 9030, 93, 'x')"));
        QVERIFY(m_sim.exec(box, "INSERT INTO RIGHTS (MEMBERS_ID, RIGHTID) VALUES (901, 2), "
                                "(901, 10), (902, 2), (903, 2)"));
    }

    QSettings &settings = Configurations::instance().settings();
    settings.clear();
    for (int box = 0; box < 2; ++box) {
        const quint16 port = m_sim.tlsPort(box);
        Configurations::instance().setTrustedCertificate("127.0.0.1", port,
                                                         LockboxSim::certificateSha256().toHex());
        m_hosts << QStringLiteral("127.0.0.1:%1").arg(port);
    }
    settings.setValue("hostLength", int(m_hosts.size()));
    for (int i = 0; i < m_hosts.size(); ++i)
        settings.setValue(QStringLiteral("hosts/host%1").arg(i), m_hosts[i]);

    m_window = openWindow(Admin, LockboxSim::adminPassword());
    QVERIFY(m_window);
    QCOMPARE(m_window->connections.size(), 2);
    QVERIFY2(waitOnline(0) && waitOnline(1), qPrintable(describe(faulty())));

    // The lock list file, saved before anything goes wrong.
    m_listFile = m_dir.filePath("Zentrale.csv");
    FileDialogs::setNextFileName(m_listFile);
    m_window->saveHosts();
    FileDialogs::takeAsked();
    QFile file(m_listFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_listBytes = file.readAll();
    QCOMPARE(LockListFile::read(m_listBytes), m_hosts);
    Configurations::instance().settings().sync();
    QCOMPARE(Configurations::instance().hostList(), m_hosts);
    for (int box = 0; box < 2; ++box)
        m_pins << Configurations::instance().trustedCertificate("127.0.0.1", m_sim.tlsPort(box));

    // Writes on box 0 before the faults: a remote release and a deletion.
    QCOMPARE(releaseOn(releaseMember),
             QStringList({"Soll der Schlossbenutzer fuer das Schloss 'Tresor' einmalig "
                          "freigeschaltet werden?",
                          "Der Mitarbeiter wurde erfolgreich freigeschaltet"}));
    m_releases = 1;
    QCOMPARE(deleteOn(deleteBefore).size(), 1);
    QCOMPARE(m_sim.value(0, "SELECT ACTIVE FROM MEMBERS WHERE ID = 902").toInt(), 0);
    QVERIFY2(waitOnline(0), qPrintable(describe(faulty())));
    QVERIFY(!findRow(GuiDriver::rowOf(faulty()), deleteBefore));
    for (int box = 0; box < 2; ++box) {
        m_members << m_sim.query(box, "SELECT * FROM MEMBERS ORDER BY ID");
        m_changes << m_sim.value(box, "SELECT COUNT(*) FROM CHANGES").toInt();
    }
    QCOMPARE(m_changes, QList<int>({1, 0}));
}

void TestFaultInjection::init() {
    lwMessageBox::clearAnswers();
    // Every case starts with both systems online and ends with them online again.
    QVERIFY2(waitOnline(0) && waitOnline(1),
             qPrintable(describe(faulty()) + "; " + describe(healthy())));
    m_meter.start();
    m_caseClock.start();
}

void TestFaultInjection::cleanup() {
    m_meter.stop();
    const QString name = QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char(' ') +
                         QString::fromLatin1(QTest::currentDataTag());
    m_stalls << QStringLiteral("%1: %2 ms over %3 beats in %4 ms")
                    .arg(name.trimmed())
                    .arg(m_meter.worst())
                    .arg(m_meter.beats())
                    .arg(m_caseClock.elapsed());
    m_worstStall = std::max(m_worstStall, m_meter.worst());
    QVERIFY(m_sim.isRunning() || m_sim.restart());
    QVERIFY(m_sim.clearFault());
    QCOMPARE(lwMessageBox::pendingAnswers(), 0);
    lwMessageBox::clearAnswers();
    QVERIFY2(m_meter.beats() > 0, "the heartbeat never ran");
    QVERIFY2(m_meter.worst() < StallBoundMs,
             qPrintable(QStringLiteral("GUI thread stalled %1 ms").arg(m_meter.worst())));
}

void TestFaultInjection::cleanupTestCase() {
    for (const QString &line : std::as_const(m_stalls))
        qInfo("stall %s", qPrintable(line));
    qInfo("worst GUI stall %lld ms (bound %lld ms)", static_cast<long long>(m_worstStall),
          static_cast<long long>(StallBoundMs));
    m_window.reset();
    Utils::setTimeScale(1.0);
}

void TestFaultInjection::chainFaults_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("arg");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QString>("state");
    // Whether the console tries again by itself; a refused login must wait for the user.
    QTest::addColumn<bool>("retries");
    const QString slow = QString::number(Utils::scaledMs(61000) * 3);
    QTest::newRow("silent at the configuration record") << "no-reply"
                                                        << "" << 10 << "Offline" << true;
    QTest::newRow("garbage instead of the login") << "garbage"
                                                  << "" << 11 << "Offline" << true;
    QTest::newRow("drops the hardware information") << "drop"
                                                    << "" << 9 << "Offline" << true;
    QTest::newRow("answers after the watchdog's limit") << "slow" << slow << 9 << "Offline" << true;
    QTest::newRow("login refused") << "login-rc"
                                   << "2" << 11 << "Falscher User / Passwort" << false;
}

void TestFaultInjection::chainFaults() {
    QFETCH(QString, mode);
    QFETCH(QString, arg);
    QFETCH(int, cmd);
    QFETCH(QString, state);
    QFETCH(bool, retries);
    const QStringList users = boxUsers(0);
    const QStringList otherUsers = boxUsers(1);

    QVERIFY(m_meter.outside([&] { return m_sim.setFault(mode, arg, cmd, 0); }));
    refresh(faulty());
    QVERIFY2(QTest::qWaitFor([&] { return shows(faulty(), state); }, Guard),
             qPrintable(describe(faulty())));
    QVERIFY(!faulty()->connection->status()->ready());
    QVERIFY(!userGroup(GuiDriver::rowOf(faulty())));
    QCOMPARE(GuiDriver::rowOf(faulty())->text(0),
             QStringLiteral("Tresor")); // keeps its last server name
    // The state holds while the console tries again by itself (a refused login excepted), and
    // the other system is untouched.
    const auto requests = [&] { return m_meter.outside([&] { return m_sim.requestCount(0); }); };
    const int before = requests();
    if (retries) {
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         QTest::qWait(50);
                         return requests() > before;
                     },
                     Guard),
                 "the console stopped trying");
    } else {
        QTest::qWait(Utils::scaledMs(61000) + 300);
        QCOMPARE(requests(), before); // a refused login is never repeated by itself
    }
    QVERIFY2(statusText(GuiDriver::rowOf(faulty())) == state, qPrintable(describe(faulty())));
    QVERIFY(!faulty()->connection->status()->ready());
    // The other system is online with its lock users. A poll or liveness check of it may be
    // under way at this moment, so its row is looked at once that has settled.
    QVERIFY2(QTest::qWaitFor([&] { return showsOnline(healthy(), otherUsers); }, Guard),
             qPrintable(describe(healthy())));

    // The box answers again: the console comes back without the user (or, after a refused
    // login, with "Aktualisieren").
    QVERIFY(m_meter.outside([&] { return m_sim.clearFault(0); }));
    if (!retries)
        refresh(faulty());
    QVERIFY2(QTest::qWaitFor([&] { return showsOnline(faulty(), users); }, Guard),
             qPrintable(describe(faulty())));
    QCOMPARE(GuiDriver::rowOf(faulty())->text(0), QStringLiteral("Tresor"));
    QCOMPARE(faulty()->connection->status()->state(), int(LW_STATE_OK));
}

void TestFaultInjection::writesDuringFault_data() {
    QTest::addColumn<bool>("release"); // remote release, else deletion
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("arg");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("message");
    const QString failed = "Bei dem Freischaltversuch ist ein Fehler aufgetreten! (%1)";
    const QString slow = QString::number(Utils::scaledMs(60000) * 2);
    QTest::newRow("release, connection dropped") << true << "drop"
                                                 << "" << 4 << false << failed.arg(-1);
    QTest::newRow("release, no answer") << true << "no-reply"
                                        << "" << 4 << false << failed.arg(6);
    QTest::newRow("release answered after its limit")
        << true << "slow" << slow << 4 << true << failed.arg(6);
    QTest::newRow("release, lock time unanswered") << true << "no-reply"
                                                   << "" << 2 << false << failed.arg(1);
    QTest::newRow("deletion, no answer") << false << "no-reply"
                                         << "" << 8 << false << "";
}

void TestFaultInjection::writesDuringFault() {
    QFETCH(bool, release);
    QFETCH(QString, mode);
    QFETCH(QString, arg);
    QFETCH(int, cmd);
    QFETCH(bool, applied);
    QFETCH(QString, message);
    const QStringList users = boxUsers(0);
    const int releases = boxRows(0, "SELECT COUNT(*) FROM RELEASES").value(0).value(0).toInt();

    QVERIFY(m_meter.outside([&] { return m_sim.setFault(mode, arg, cmd, 0); }));
    if (release) {
        const QStringList texts = releaseOn(releaseMember);
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.last(), message);
    } else {
        QCOMPARE(deleteOn(deleteDuring).size(), 1);
    }
    // Carried out completely or not at all.
    if (applied) {
        QVERIFY(QTest::qWaitFor(
            [&] {
                return boxRows(0, "SELECT COUNT(*) FROM RELEASES").value(0).value(0).toInt() ==
                       releases + 1;
            },
            Guard));
        ++m_releases;
    }
    QCOMPARE(boxRows(0, "SELECT COUNT(*) FROM RELEASES WHERE RC = 0").value(0).value(0).toInt(),
             m_releases);
    QCOMPARE(boxRows(0, "SELECT COUNT(*) FROM CHANGES").value(0).value(0).toInt(), m_changes[0]);
    QCOMPARE(boxRows(0, "SELECT ACTIVE FROM MEMBERS WHERE ID = 903").value(0).value(0).toInt(), 1);

    // Meanwhile the tree never claims fewer lock users than the lock has: a member read that
    // failed is not shown as an empty lock.
    QVERIFY2(QTest::qWaitFor([&] { return showsOnline(faulty(), users); }, Guard),
             qPrintable(describe(faulty())));
    QVERIFY(m_meter.outside([&] { return m_sim.clearFault(0); }));
    refresh(faulty());
    QVERIFY2(QTest::qWaitFor([&] { return showsOnline(faulty(), users); }, Guard),
             qPrintable(describe(faulty())));
}

void TestFaultInjection::certificateChanged() {
    const QStringList users = boxUsers(0);
    const QByteArray oldPin = m_pins[0];
    // The same box, same port, another certificate (as after a swapped or rogue appliance).
    QVERIFY2(m_meter.outside([&] { return m_sim.restart(QStringLiteral("2")); }),
             qPrintable(m_sim.errorString()));
    refresh(faulty());
    const QString untrusted = QStringLiteral("Zertifikat nicht vertrauenswürdig");
    QVERIFY2(QTest::qWaitFor([&] { return shows(faulty(), untrusted); }, Guard),
             qPrintable(describe(faulty())));
    QCOMPARE(faulty()->connection->status()->state(), int(LW_STATE_CERT_UNTRUSTED));
    // Never accepted silently: the watchdog leaves it alone and the pin stays.
    QTest::qWait(Utils::scaledMs(61000) + 300);
    QVERIFY2(shows(faulty(), untrusted), qPrintable(describe(faulty())));
    QCOMPARE(Configurations::instance().trustedCertificate("127.0.0.1", m_sim.tlsPort(0)), oldPin);

    // The administrator looks at the new certificate and says no.
    select(GuiDriver::rowOf(faulty()));
    lwMessageBox::setNextAnswer(0);
    m_window->contextTrustCertificate();
    const QList<lwMessageBox::Answered> asked = lwMessageBox::takeAnswered();
    QCOMPARE(asked.size(), 1);
    const QString fingerprint = QString::fromLatin1(
        LockboxSim::certificateSha256(QStringLiteral("2")).left(8).toHex(':').toUpper());
    QVERIFY2(asked[0].message.contains(fingerprint), qPrintable(asked[0].message));
    QCOMPARE(Configurations::instance().trustedCertificate("127.0.0.1", m_sim.tlsPort(0)), oldPin);
    QVERIFY(shows(faulty(), untrusted));

    // The box gets its own certificate back: "Aktualisieren" brings it online with the old pin.
    QVERIFY2(m_meter.outside([&] { return m_sim.restart(QStringLiteral("")); }),
             qPrintable(m_sim.errorString()));
    refresh(faulty());
    QVERIFY2(QTest::qWaitFor([&] { return showsOnline(faulty(), users); }, Guard),
             qPrintable(describe(faulty())));
    // The other box of the same stand-in presented the other certificate as well; the
    // console's check whether it is still there may have found it and refused it too.
    refresh(healthy());
}

void TestFaultInjection::killedAndRestarted() {
    const QStringList users = boxUsers(0);
    const QStringList otherUsers = boxUsers(1);
    m_meter.outside([&] { m_sim.stop(true); });
    refresh(faulty());
    refresh(healthy());
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return shows(faulty(), QStringLiteral("Offline")) &&
                            shows(healthy(), QStringLiteral("Offline"));
                 },
                 Guard),
             qPrintable(describe(faulty()) + "; " + describe(healthy())));
    // Started again on the same ports with the same databases: the watchdog brings both back.
    QVERIFY2(m_meter.outside([&] { return m_sim.restart(); }), qPrintable(m_sim.errorString()));
    QVERIFY2(QTest::qWaitFor(
                 [&] { return showsOnline(faulty(), users) && showsOnline(healthy(), otherUsers); },
                 Guard),
             qPrintable(describe(faulty()) + "; " + describe(healthy())));
}

void TestFaultInjection::nothingLostOrCorrupted() {
    QFile file(m_listFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_listBytes);
    QCOMPARE(LockListFile::read(m_listBytes), m_hosts);

    Configurations::instance().settings().sync();
    QCOMPARE(Configurations::instance().hostList(), m_hosts);
    for (int box = 0; box < 2; ++box) {
        QCOMPARE(Configurations::instance().trustedCertificate("127.0.0.1", m_sim.tlsPort(box)),
                 m_pins[box]);
        QCOMPARE(m_pins[box], LockboxSim::certificateSha256().toHex());
    }

    for (int box = 0; box < 2; ++box) {
        QVERIFY(boxRows(box, "SELECT * FROM MEMBERS ORDER BY ID") == m_members[box]);
        QCOMPARE(boxRows(box, "SELECT COUNT(*) FROM CHANGES").value(0).value(0).toInt(),
                 m_changes[box]);
    }
    // The deletion before the faults, exactly once and accepted.
    const QList<QVariantList> changes = boxRows(0, "SELECT SQLTEXT, RC FROM CHANGES");
    QCOMPARE(changes.size(), 1);
    QVERIFY2(changes[0][0].toString().contains("902"), qPrintable(changes[0][0].toString()));
    QCOMPARE(changes[0][1].toInt(), 0);
    // Every release box 0 carried out was one the console asked for, for the right lock user.
    const QList<QVariantList> releases =
        boxRows(0, "SELECT LOCKUSER, RC FROM RELEASES ORDER BY SEQ");
    QCOMPARE(releases.size(), m_releases);
    for (const QVariantList &r : releases) {
        QCOMPARE(r[0].toInt(), 91);
        QCOMPARE(r[1].toInt(), 0);
    }
    QCOMPARE(boxRows(1, "SELECT COUNT(*) FROM RELEASES").value(0).value(0).toInt(), 0);
}

QTEST_MAIN(TestFaultInjection)
#include "tst_FaultInjection.moc"
