/*
 * Drives the console's main window against the SoakFleet for a planned time and reports what it
 * measured. setUp() starts the fleet, pins its certificates, opens the window and builds the
 * enabled steps. run() then samples memory on a timer and lets schedule() pick due steps every 100
 * ms inside the application's own event loop until the time is up. Steps run one at a time, name
 * themselves to the heartbeat, get their dialogs answered through SoakDialogs and the answer
 * queues of lwMessageBox and FileDialogs, and wait in nested event loops. After the loop, finish()
 * on the fleet, report() and tearDown() follow in that order.
 */
#include "SoakRun.h"

#include "GuiDriver.h"
#include "LockboxSim.h"

#include "api/LwLockStatus.h"
#include "api/LwTcpApi.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "ops/OperationRunner.h"
#include "settings/Configurations.h"
#include "ui/FileDialogs.h"
#include "ui/lwMessageBox.h"
#include "ui/lwStudioMainForm.h"
#include "ui/lwTreeWidgetItem.h"
#include "util/Utils.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const QString exportOk = QStringLiteral("Die Datei wurde erfolgreich gespeichert");
// The other password of a cycle: at least six characters, with characters that need quoting.
const QString otherPassword = QStringLiteral("Soak+Wechsel &7");

// Flushed at every line, so the lines already printed are out even if the process ends abnormally
// afterwards.
void out(const QString &line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Example: 1536 kB prints as "1.5 MB".
QString mb(qint64 kb) {
    return QString::number(double(kb) / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

QString msText(double ms) {
    return QString::number(ms, 'f', 1) + QStringLiteral(" ms");
}

} // namespace

SoakRun::SoakRun(const Options &options) : m_options(options) {}

SoakRun::~SoakRun() {
    tearDown();
}

int SoakRun::run() {
    if (!setUp())
        return 1;
    m_clock.start();
    m_heartbeat.start();
    // The run goes on without a samples file, and takeSample() then writes nothing because the
    // file is not open.
    if (!m_options.samplesFile.isEmpty()) {
        m_samplesOut.setFileName(m_options.samplesFile);
        if (!m_samplesOut.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            out(QStringLiteral("cannot write the samples to %1").arg(m_options.samplesFile));
        else
            m_samplesOut.write("seconds,rss_kb,heap_kb,fds,threads\n");
    }
    // A sample at time zero, before the sampler's first interval.
    takeSample();
    m_sampler.setInterval(m_options.sampleEveryS * 1000);
    connect(&m_sampler, &QTimer::timeout, this, [this] { takeSample(); });
    m_sampler.start();
    m_scheduler.setInterval(100);
    connect(&m_scheduler, &QTimer::timeout, this, [this] { schedule(); });
    m_scheduler.start();

    // The console's own event loop, as in real use.
    QApplication::exec();

    // exec() returns once schedule() has called quit() at the end of the planned time. The final
    // sample and the heartbeat's last tick are taken first, and the fleet's finish() must come
    // before report(), which prints requestsServed.
    m_scheduler.stop();
    m_sampler.stop();
    takeSample();
    m_samplesOut.close();
    m_heartbeat.stop();
    m_fleet->finish();
    report();
    // std::exit does not unwind this stack, so neither tearDown() nor SoakRun's destructor runs
    // and the window and fleet are left as they are.
    if (m_options.skipTeardown)
        std::exit(0);
    QElapsedTimer closing;
    closing.start();
    tearDown();
    out(QStringLiteral("teardown: window closed and stand-ins stopped in %1")
            .arg(msText(double(closing.elapsed()))));
    out(QStringLiteral("result: ran to the end"));
    return 0;
}

bool SoakRun::setUp() {
    // The time scale is set before the window and its connections exist.
    Utils::setTimeScale(m_options.timeScale);
    m_dialogs = std::make_unique<SoakDialogs>();
    // An unusable export directory stops the run before the fleet is started.
    if (!m_exportDir.isValid()) {
        out(QStringLiteral("error: no temporary directory for the exports"));
        return false;
    }

    m_fleet = std::make_unique<SoakFleet>(m_options.fleet);
    QString error;
    if (!m_fleet->start(&error)) {
        out(QStringLiteral("error: the stand-ins did not start: %1").arg(error));
        return false;
    }
    // Every box's certificate pinned, as the administrator would have done.
    QList<Configurations::HostEntry> hosts;
    const QByteArray pin = LockboxSim::certificateSha256().toHex();
    // Every box is pinned to the one certificate the LockboxSim processes share and entered in the
    // host list the window connects to; m_healthy counts the healthy boxes for the report.
    for (const SoakFleet::Box &box : m_fleet->boxes()) {
        Configurations::instance().setTrustedCertificate(QStringLiteral("127.0.0.1"), box.port,
                                                         pin);
        hosts.append({QStringLiteral("127.0.0.1"), box.port});
        m_healthy += box.role == SoakFleet::Healthy;
    }
    Configurations::instance().storeHostList(hosts);

    QElapsedTimer startup;
    startup.start();
    m_window = GuiDriver::openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
    m_startupMs = double(startup.elapsed());
    // The window must hold exactly one connection per box, because report() pairs the i-th
    // connection with the i-th box when it counts healthy systems online.
    if (!m_window || m_window->startupCancelled() ||
        m_window->connections.size() != m_fleet->boxes().size()) {
        out(QStringLiteral("error: the main window did not open on the fleet"));
        return false;
    }

    const int scale = 1000;
    // Each step holds a name, an interval in seconds, a first due time in ms and an action.
    // Re-read and Aktualisieren first come after one interval, the password cycle at 40 s and the
    // export at 20 s.
    m_steps = {
        {QStringLiteral("re-read"), m_options.repollEveryS, m_options.repollEveryS * scale,
         [this] { repoll(); }},
        {QStringLiteral("Aktualisieren"), m_options.reloadEveryS, m_options.reloadEveryS * scale,
         [this] { reloadOffline(); }},
        {QStringLiteral("password cycle"), m_options.unifyEveryS, 40 * scale,
         [this] { passwordCycle(); }},
        {QStringLiteral("export"), m_options.exportEveryS, 20 * scale, [this] { exportCycle(); }},
    };
    const bool on[] = {m_options.rereads || m_options.pages, m_options.reloads, m_options.passwords,
                       m_options.exports};
    // Removing from the back keeps the indices of `on` aligned with the steps not yet visited.
    for (int i = int(m_steps.size()) - 1; i >= 0; --i) {
        if (!on[i])
            m_steps.removeAt(i);
    }
    return true;
}

void SoakRun::schedule() {
    // m_busy is set while a step runs. The step's nested event loops keep this timer firing, and
    // without the check a second step would start inside the first.
    if (m_busy || m_finished)
        return;
    const qint64 now = m_clock.elapsed();
    if (double(now) >= m_options.seconds * 1000.0) {
        m_finished = true;
        QApplication::quit();
        return;
    }
    Step *due = nullptr;
    for (Step &step : m_steps) {
        // The earliest due time wins, so the most overdue step runs first. At 45 s, with the
        // export due since 20 s and the password cycle since 40 s, the export runs. Only one step
        // runs per call.
        if (step.dueMs <= now && (!due || step.dueMs < due->dueMs))
            due = &step;
    }
    if (due)
        runStep(*due);
}

void SoakRun::runStep(Step &step) {
    m_busy = true;
    m_heartbeat.setActivity(step.name);
    step.act();
    m_heartbeat.setActivity(QStringLiteral("idle"));
    // The next run is timed from the end of this one: a step with a 60 s interval that takes 30 s
    // starts again 90 s after it began.
    step.dueMs = m_clock.elapsed() + qint64(step.everyS) * 1000;
    m_busy = false;
}

bool SoakRun::waitUntil(const std::function<bool()> &done, int ms) {
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    // Polling every 20 ms in a local event loop keeps the GUI, the heartbeat and SoakDialogs
    // working while the caller waits.
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || waited.elapsed() >= ms)
            loop.quit();
    });
    if (done())
        return true;
    poll.start();
    loop.exec();
    // The condition is asked once more after the loop, so the result is false when the time ran
    // out before it held.
    return done();
}

// Marks a batch of online systems for a fresh read of their member list, as the commands do
// after changing lock users: the poll timer hands each to a polling worker. Then opens one
// lock user's page in the detail pane, as an administrator clicking through the tree.
void SoakRun::repoll() {
    const QList<theLwConnection *> records = m_window->connections;
    const int n = int(records.size());
    if (n == 0)
        return;
    int marked = 0;
    // Round-robin from m_repollNext. A system that is not ready, is updating or is already marked
    // is skipped without counting, so fewer than repollBatch systems may be marked.
    for (int k = 0; m_options.rereads && k < n && marked < m_options.repollBatch; ++k) {
        theLwConnection *record = records[(m_repollNext + k) % n];
        LwLockStatus *status = record->connection->status();
        if (!status->ready() || status->updating.load() || status->changed.load())
            continue;
        record->connection->invalidateMembers();
        status->changed = true;
        ++marked;
    }
    m_rereads += marked;
    // The start moves on by the batch size whatever was marked: with 50 systems and a batch of 10,
    // the batches start at 0, 10, 20, 30, 40 and then at 0 again.
    m_repollNext = (m_repollNext + m_options.repollBatch) % n;
    if (!m_options.pages)
        return;

    for (int k = 0; k < n; ++k) {
        // Rows are tried in steps of 7 from the batch start; 7 and a fleet of 50 share no factor,
        // so every row is tried before one repeats. The first enabled, ready row with lock users
        // gets a page, chosen in turn by m_memberPages.
        theLwConnection *record = records[(m_repollNext + 7 * k) % n];
        if (m_window->rows.rowOf(record)->isDisabled() || !record->connection->status()->ready())
            continue;
        QTreeWidgetItem *users = GuiDriver::userGroup(m_window->rows.rowOf(record));
        if (!users || users->childCount() == 0)
            continue;
        auto *tree = m_window->findChild<QTreeWidget *>(QStringLiteral("mainTree"));
        tree->clearSelection();
        tree->setCurrentItem(users->child(int(m_memberPages % users->childCount())));
        ++m_memberPages;
        break;
    }
}

// "Aktualisieren" on every system that is offline and not busy: the administrator's way to
// bring a system back after an error (the watchdog only restarts a chain that hangs).
void SoakRun::reloadOffline() {
    auto *tree = m_window->findChild<QTreeWidget *>(QStringLiteral("mainTree"));
    const QList<theLwConnection *> records = m_window->connections;
    for (theLwConnection *record : records) {
        LwLockStatus *status = record->connection->status();
        // A system its own reconnect holds would refuse "Aktualisieren" as busy, rightly: the
        // soak asks only systems nothing holds.
        if (status->ready() || !record->connection->api()->isIdle() ||
            record->connection->api()->isBusy() || m_window->rows.rowOf(record)->isDisabled() ||
            status->updating.load())
            continue;
        tree->clearSelection();
        tree->setCurrentItem(m_window->rows.rowOf(record));
        // contextReload() is only called when selecting the row has made it the window's selected
        // connection.
        if (m_window->selectedConnection != record)
            continue;
        m_window->contextReload();
        ++m_reloads;
    }
}

// The administrator's password changed on every online system through the window's command,
// and back, so that the stand-ins stay usable. Boxes that were down for one half of the cycle
// keep the other password; the fleet puts them right afterwards.
void SoakRun::passwordCycle() {
    const QString admin = LockboxSim::adminPassword();
    const auto allIdle = [this] {
        for (const theLwConnection *record : std::as_const(m_window->connections)) {
            if (record->connection->status()->ready() && !record->connection->api()->isIdle())
                return false;
        }
        return true;
    };
    // The window's command runs on as an operation after it returns: the next half starts
    // once it has ended. Started earlier, it would find every system held by the first half's
    // change and rightly answer busy on each.
    const auto operationsEnded = [this] { return m_window->operations->running() == 0; };
    // If the first half failed and the login password is unchanged, nothing is undone or repaired.
    // If the login password did change, the way back is still tried.
    if (!changePassword(otherPassword)) {
        if (m_window->loginPassword == admin)
            return;
    }
    // Both waits are capped, at 60 s and then 15 s, and their results are not checked: the next
    // half starts even when a wait ran out.
    waitUntil(operationsEnded, 60000);
    waitUntil(allIdle, 15000);
    const bool back = changePassword(admin);
    waitUntil(operationsEnded, 60000);
    waitUntil(allIdle, 15000);
    // A failed first half is counted inside changePassword(). A failed way back is counted here,
    // because changePassword() does not count a change to the administrator's own password.
    if (back) {
        ++m_unifyCycles;
    } else {
        ++m_unifyFailed;
        // As new login data would: the console goes on with the stand-ins' password.
        m_window->loginPassword = admin;
    }
    // Posted to the fleet thread and not awaited; boxes of the second process that are down are
    // only repaired in a later cycle.
    m_fleet->repairPasswords(admin);
}

bool SoakRun::changePassword(const QString &newPassword) {
    int online = 0;
    int offline = 0;
    for (const theLwConnection *record : std::as_const(m_window->connections))
        ++(record->connection->status()->ready() ? online : offline);
    if (online == 0) {
        ++m_unifySkipped;
        return false;
    }
    // The queue is cleared first, so an answer left over from an earlier command cannot be taken
    // here.
    lwMessageBox::clearAnswers();
    if (offline > 0)
        lwMessageBox::setNextAnswer(1); // "OK": set it on the others
    // The form's old password is the one the window logged in with.
    m_dialogs->planPassword(m_window->loginPassword, newPassword);
    // While the password form is modal, SoakDialogs' timer keeps firing and fills and confirms it
    // before chgPasswd() returns.
    m_window->chgPasswd();
    const QList<lwMessageBox::Answered> answered = lwMessageBox::takeAnswered();
    // An answer still queued means the expected question never came. It is counted and dropped so
    // that it cannot answer a later command's message.
    if (lwMessageBox::pendingAnswers() > 0) {
        ++m_answerMismatches;
        lwMessageBox::clearAnswers();
    }
    const bool dialogUnused = m_dialogs->dropPlans();
    // Success needs the dialog to have been used and the window to have taken the new password as
    // its login password.
    const bool ok = !dialogUnused && m_window->loginPassword == newPassword;
    if (!ok && newPassword != LockboxSim::adminPassword())
        ++m_unifyFailed;
    return ok;
}

// The export command on the online systems, in turn as PDF, HTML and CSV, into a temporary
// directory; the file is checked and removed again.
void SoakRun::exportCycle() {
    static const QStringList formats = {QStringLiteral("pdf"), QStringLiteral("html"),
                                        QStringLiteral("csv")};
    int done = 0;
    for (int n : std::as_const(m_exports))
        done += n;
    // Every attempt gets the next number, and the number picks the format in turn. After 4
    // successes and no failures, number 4 gives html and the file Übersicht-4.html.
    const int number = done + m_exportFailed;
    const QString format = formats[number % formats.size()];
    const QString path =
        m_exportDir.filePath(QStringLiteral("Übersicht-%1.%2").arg(number).arg(format));

    lwMessageBox::clearAnswers();
    lwMessageBox::setNextAnswer(1); // the closing message
    // The path is planned both for a Qt file dialog, through SoakDialogs, and in FileDialogs' own
    // queue, whichever the command uses; both are cleared again afterwards.
    m_dialogs->planSaveFile(path);
    FileDialogs::clearAnswers();
    FileDialogs::setNextFileName(path);
    // Naming the format separates the stalls of each format in the heartbeat's figures; runStep()
    // sets the activity back to idle.
    m_heartbeat.setActivity(QStringLiteral("export ") + format);
    m_window->lwPdf();
    const QList<lwMessageBox::Answered> answered = lwMessageBox::takeAnswered();
    if (lwMessageBox::pendingAnswers() > 0) {
        ++m_answerMismatches;
        lwMessageBox::clearAnswers();
    }
    FileDialogs::clearAnswers();
    FileDialogs::takeAsked();
    m_dialogs->dropPlans();

    const qint64 size = QFileInfo(path).size();
    QString failure;
    // A pass needs exactly one message, equal to exportOk, and a non-empty file. A missing file
    // reads as size 0 and so fails as "empty file".
    if (answered.size() != 1)
        failure = QStringLiteral("%1 messages").arg(answered.size());
    else if (answered[0].message != exportOk)
        failure = answered[0].message;
    else if (size <= 0)
        failure = QStringLiteral("empty file");
    if (failure.isEmpty()) {
        ++m_exports[format];
    } else {
        ++m_exportFailed;
        m_exportFailures << format + QStringLiteral(": ") + failure;
    }
    // The file is removed whatever the outcome, so the directory does not fill up over a long run.
    QFile::remove(path);
}

void SoakRun::takeSample() {
    m_memory.sample(double(m_clock.elapsed()) / 1000.0);
    if (!m_samplesOut.isOpen())
        return;
    const SoakMemory::Sample &s = m_memory.samples().last();
    // One CSV row per sample, with the seconds to one decimal, in the column order of the header
    // written in run().
    m_samplesOut.write(QStringLiteral("%1,%2,%3,%4,%5\n")
                           .arg(s.seconds, 0, 'f', 1)
                           .arg(s.rssKb)
                           .arg(s.heapKb)
                           .arg(s.fds)
                           .arg(s.threads)
                           .toLatin1());
    // Flushed after each row, so the file holds every sample taken so far even if the process ends
    // abnormally.
    m_samplesOut.flush();
}

void SoakRun::report() {
    const SoakMemory::Verdict memory = m_memory.verdict(m_options.warmFraction);
    const double ranS = double(m_clock.elapsed()) / 1000.0;

    // Online counts are taken once, when the report is made.
    for (const theLwConnection *record : std::as_const(m_window->connections)) {
        if (record->connection->status()->ready())
            ++m_onlineEnd;
    }
    const QList<SoakFleet::Box> boxes = m_fleet->boxes();
    // Healthy systems are matched by index, which rests on setUp()'s check that the window has one
    // connection per box.
    for (int i = 0; i < boxes.size() && i < m_window->connections.size(); ++i) {
        if (boxes[i].role == SoakFleet::Healthy &&
            m_window->connections[i]->connection->status()->ready())
            ++m_healthyOnlineEnd;
    }

    out(QStringLiteral("Lockwarden Studio soak run, %1, %2 cores")
            .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")))
            .arg(QThread::idealThreadCount()));
    QMap<int, int> roles;
    for (const SoakFleet::Box &box : boxes)
        ++roles[box.role];
    QStringList fleet;
    for (SoakFleet::Role role : {SoakFleet::Healthy, SoakFleet::Flapping, SoakFleet::Restarting,
                                 SoakFleet::Garbage, SoakFleet::Slow, SoakFleet::LoginRefused})
        fleet << QStringLiteral("%1 %2").arg(roles.value(role)).arg(SoakFleet::roleName(role));
    out(QStringLiteral("fleet: %1 stand-in lock systems over HTTPS on 127.0.0.1, certificates "
                       "pinned: %2")
            .arg(boxes.size())
            .arg(fleet.join(QStringLiteral(", "))));
    // Example: a time scale of 0.1 prints a watchdog of 6 s.
    out(QStringLiteral("time scale of the protocol limits: %1 (watchdog %2 s)")
            .arg(m_options.timeScale)
            .arg(60.0 * m_options.timeScale));
    out(QStringLiteral("duration: %1 s planned, %2 s run; start-up (login to window shown) %3")
            .arg(m_options.seconds)
            .arg(ranS, 0, 'f', 1)
            .arg(msText(m_startupMs)));
    out(QString());
    out(QStringLiteral("polling: %1 member lists re-read, %2 \"Aktualisieren\" on offline "
                       "systems, %3 lock user pages opened; the stand-ins served %4 API requests")
            .arg(m_rereads)
            .arg(m_reloads)
            .arg(m_memberPages)
            .arg(m_fleet->requestsServed.load()));
    out(QStringLiteral("faults: %1 fault switches on flapping boxes, %2 kills and %3 restarts "
                       "of the second stand-in (%4 failed), %5 unexpected exits of the first, "
                       "%6 failed control calls")
            .arg(m_fleet->faultSwitches.load())
            .arg(m_fleet->kills.load())
            .arg(m_fleet->restarts.load())
            .arg(m_fleet->restartFailures.load())
            .arg(m_fleet->unexpectedExits.load())
            .arg(m_fleet->controlFailures.load()));
    out(QStringLiteral("unify cycles (administrator's password to a new one and back on every "
                       "online system): %1 done, %2 failed, %3 skipped (none online); %4 box "
                       "passwords put right after a box missed half a cycle")
            .arg(m_unifyCycles)
            .arg(m_unifyFailed)
            .arg(m_unifySkipped)
            .arg(m_fleet->passwordRepairs.load()));
    out(QStringLiteral("export cycles: %1 PDF, %2 HTML, %3 CSV, %4 failed%5")
            .arg(m_exports.value(QStringLiteral("pdf")))
            .arg(m_exports.value(QStringLiteral("html")))
            .arg(m_exports.value(QStringLiteral("csv")))
            .arg(m_exportFailed)
            .arg(m_exportFailures.isEmpty()
                     ? QString()
                     : QStringLiteral(" (%1)").arg(m_exportFailures.join(QStringLiteral("; ")))));
    out(QStringLiteral("dialogs: %1 answered, %2 unexpected%3, %4 queued answers left over")
            .arg(m_dialogs->answered())
            .arg(m_dialogs->unexpected())
            .arg(m_dialogs->unexpected() == 0
                     ? QString()
                     : QStringLiteral(" (%1)").arg(
                           m_dialogs->unexpectedTitles().join(QStringLiteral(", "))))
            .arg(m_answerMismatches));
    out(QStringLiteral("online at the end: %1 of %2 healthy systems, %3 of %4 in all")
            .arg(m_healthyOnlineEnd)
            .arg(m_healthy)
            .arg(m_onlineEnd)
            .arg(boxes.size()));
    out(QString());

    const double limit = m_options.flatKbPerMin;
    // Growth at or below flatKbPerMin counts as flat.
    const bool rssFlat = memory.growthKbPerMin <= limit;
    const bool heapFlat = memory.heapGrowthKbPerMin <= limit;
    out(QStringLiteral(
            "memory (%1 samples every %2 s): resident (VmRSS) peak %3, final %4; heap in "
            "use peak %5, final %6")
            .arg(memory.samples)
            .arg(m_options.sampleEveryS)
            .arg(mb(memory.peakKb), mb(memory.finalKb), mb(memory.peakHeapKb),
                 mb(m_memory.samples().isEmpty() ? 0 : m_memory.samples().last().heapKb)));
    out(QStringLiteral("after warm-up (%1 % of the run) / at the end (last tenth): resident %2 / "
                       "%3, growth %4 kB/min; heap in use %5 / %6, growth %7 kB/min "
                       "(least squares over the samples after warm-up)")
            .arg(m_options.warmFraction * 100, 0, 'f', 0)
            .arg(mb(memory.warmKb), mb(memory.endKb))
            .arg(memory.growthKbPerMin, 0, 'f', 1)
            .arg(mb(memory.warmHeapKb), mb(memory.endHeapKb))
            .arg(memory.heapGrowthKbPerMin, 0, 'f', 1));
    out(QStringLiteral("memory verdict (flat when growth after warm-up is at most %1 kB/min): "
                       "resident %2, heap in use %3")
            .arg(limit, 0, 'f', 0)
            .arg(rssFlat ? QStringLiteral("FLAT") : QStringLiteral("GROWING"),
                 heapFlat ? QStringLiteral("FLAT") : QStringLiteral("GROWING")));
    out(QStringLiteral(
            "open file descriptors after warm-up / at the end: %1 / %2; threads: %3 / %4")
            .arg(memory.warmFds)
            .arg(memory.endFds)
            .arg(memory.warmThreads)
            .arg(memory.endThreads));
    // The timeline gets at most one entry per max(10 s, a tenth of the planned time): a 3600 s run
    // gets one about every 360 s. The 1e-9 keeps a sample that lands exactly on the mark.
    QStringList timeline;
    double nextMark = 0;
    for (const SoakMemory::Sample &s : m_memory.samples()) {
        if (s.seconds + 1e-9 < nextMark)
            continue;
        timeline << QStringLiteral("%1 s %2 (heap %3)")
                        .arg(s.seconds, 0, 'f', 0)
                        .arg(mb(s.rssKb), mb(s.heapKb));
        nextMark = s.seconds + std::max(10.0, m_options.seconds / 10.0);
    }
    out(QStringLiteral("memory timeline (resident, heap in use): %1")
            .arg(timeline.join(QStringLiteral(", "))));
    out(QString());

    const QList<int> over = m_heartbeat.stallsOver();
    const QList<int> limits = SoakHeartbeat::stallLimitsMs();
    QStringList counts;
    for (int i = 0; i < limits.size(); ++i)
        counts << QStringLiteral("%1 over %2 ms").arg(over[i]).arg(limits[i]);
    out(QStringLiteral("GUI thread (10 ms heartbeat, %1 ticks): worst stall %2, during %3, at %4 "
                       "s; %5")
            .arg(m_heartbeat.ticks())
            .arg(msText(m_heartbeat.worstLateMs()), m_heartbeat.worstActivity())
            .arg(m_heartbeat.worstAtSeconds(), 0, 'f', 1)
            .arg(counts.join(QStringLiteral(", "))));
    const QHash<QString, double> byActivity = m_heartbeat.worstByActivity();
    // Sorted by name, because QHash keys come in no fixed order.
    QStringList activities = byActivity.keys();
    activities.sort();
    QStringList worst;
    for (const QString &activity : std::as_const(activities))
        worst << QStringLiteral("%1 %2").arg(activity, msText(byActivity.value(activity)));
    out(QStringLiteral("worst stall by activity: %1").arg(worst.join(QStringLiteral(", "))));
    // Printed as fixed text, since reaching report() means the run itself did not crash.
    out(QStringLiteral("crashes inside the run: 0 (scripts/soak counts an abnormal end)"));
}

void SoakRun::tearDown() {
    m_scheduler.stop();
    m_sampler.stop();
    // The window is closed before the fleet stops. A second call, such as the destructor's after
    // run(), finds no window and no fleet and does nothing more.
    m_window.reset();
    if (m_fleet)
        m_fleet->stop();
    m_fleet.reset();
}
