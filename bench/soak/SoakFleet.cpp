/*
 * Runs two LockboxSim processes on a private thread and plays a fault schedule on them once a
 * second. start() moves the object to that thread and blocks until setUp() has started both
 * processes, given every box a role and set the permanent faults. A QTimer created there then
 * drives tick(), which switches the flapping boxes and kills or restarts the second process.
 * repairPasswords(), finish() and stop() are posted to the same thread, the last two blocking the
 * caller, so the processes are only ever called from that thread; the counters are atomics for
 * other threads to read.
 */
#include "SoakFleet.h"

#include "LockboxSim.h"

#include <QTimer>

namespace {

// The second process is down for this long in every period.
constexpr int secondPeriodS = 45;
// With secondPeriodS = 45 and secondPhaseS = 20, tick() first sees (seconds + 20) % 45 < 15 at
// second 25: the second process is killed there, restarted at second 40, killed again at 70 and
// restarted at 85.
constexpr int secondDownS = 15;
constexpr int secondPhaseS = 20;

} // namespace

SoakFleet::SoakFleet(const Plan &plan) : m_plan(plan) {
    // The first process serves every box outside the restarting group; with the default plan that
    // is 50 − 5 = 45.
    m_firstCount = plan.boxes - plan.restarting;
    m_thread.setObjectName(QStringLiteral("soak-fleet"));
}

SoakFleet::~SoakFleet() {
    stop();
}

QString SoakFleet::roleName(Role role) {
    switch (role) {
    case Healthy:
        return QStringLiteral("healthy");
    case Flapping:
        return QStringLiteral("flapping (no reply / dropped connection)");
    case Restarting:
        return QStringLiteral("flapping (process killed and restarted)");
    case Garbage:
        return QStringLiteral("garbage replies");
    case Slow:
        return QStringLiteral("replies beyond the limit");
    case LoginRefused:
        return QStringLiteral("login refused");
    }
    return QString();
}

bool SoakFleet::start(QString *error) {
    // After the move, queued calls to this object and the timer created in setUp() run on the
    // fleet thread.
    moveToThread(&m_thread);
    m_thread.start();
    bool ok = false;
    // Blocking queued: the caller waits until setUp() has finished on the fleet thread, which is
    // why `error` and the local `ok` can be passed by address. Calling start() from the fleet
    // thread itself would deadlock.
    QMetaObject::invokeMethod(
        this, [this, error, &ok] { setUp(error, &ok); }, Qt::BlockingQueuedConnection);
    return ok;
}

void SoakFleet::setUp(QString *error, bool *ok) {
    const Plan &p = m_plan;
    const int faulted = p.garbage + p.slow + p.loginRefused;
    // The faulted and flapping boxes must fit among the first process's boxes, and the second
    // process needs at least one box. Default plan: 8 + 7 = 15 of 45, with 5 restarting.
    if (m_firstCount < p.flapping + faulted || p.restarting < 1) {
        *error = QStringLiteral("the plan does not fit into %1 boxes").arg(p.boxes);
        return;
    }
    LockboxSim::Options options;
    options.transport = LockboxSim::Https;
    options.arguments = {QStringLiteral("--members"), QString::number(p.members),
                         QStringLiteral("--server-name"), QStringLiteral("Soak")};
    options.boxes = m_firstCount;
    m_first = std::make_unique<LockboxSim>();
    if (!m_first->start(options)) {
        *error = m_first->errorString();
        return;
    }
    options.boxes = p.restarting;
    options.arguments = {QStringLiteral("--members"),     QString::number(p.members),
                         QStringLiteral("--server-name"), QStringLiteral("Neustart"),
                         QStringLiteral("--seed"),        QStringLiteral("2")};
    m_second = std::make_unique<LockboxSim>();
    if (!m_second->start(options)) {
        *error = m_second->errorString();
        return;
    }

    // Roles from the end of the first process: faulted, then flapping; the rest is healthy.
    for (int i = 0; i < m_firstCount; ++i)
        m_boxes.append({Healthy, m_first->tlsPort(i)});
    // Roles are handed out backwards from the first process's last box. Default plan: boxes 44–43
    // refuse the login, 42–41 are slow, 40–38 send garbage, 37–30 flap, 0–29 stay healthy, and
    // 45–49 belong to the second process.
    int next = m_firstCount - 1;
    const auto assign = [&](int count, Role role) {
        for (int n = 0; n < count; ++n)
            m_boxes[next--].role = role;
    };
    assign(p.loginRefused, LoginRefused);
    assign(p.slow, Slow);
    assign(p.garbage, Garbage);
    assign(p.flapping, Flapping);
    for (int i = 0; i < p.restarting; ++i)
        m_boxes.append({Restarting, m_second->tlsPort(i)});

    // Every box's fault is attempted even after one has failed, because `&& faultsSet` comes after
    // the call and cannot short-circuit it.
    bool faultsSet = true;
    for (int i = 0; i < m_firstCount; ++i) {
        switch (m_boxes[i].role) {
        case Garbage:
            faultsSet = m_first->setFault(QStringLiteral("garbage"), {}, -1, i) && faultsSet;
            break;
        case Slow:
            faultsSet =
                m_first->setFault(QStringLiteral("slow"), QString::number(p.slowReplyMs), -1, i) &&
                faultsSet;
            break;
        case LoginRefused:
            faultsSet = m_first->setFault(QStringLiteral("login-rc"), QStringLiteral("1"), 11, i) &&
                        faultsSet;
            break;
        default:
            break;
        }
    }
    if (!faultsSet) {
        *error =
            QStringLiteral("could not set the permanent faults: %1").arg(m_first->errorString());
        return;
    }
    // One flag per fleet index, all up at first; only the entries of the first process's flapping
    // boxes are ever used.
    m_flapDown = QList<bool>(m_boxes.size(), false);

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
    m_timer->start();
    *ok = true;
}

void SoakFleet::setFlapDown(int i, bool down, int cycle) {
    // Alternate the two ways of going silent: no answer at all, or the connection dropped.
    const QString mode = !down            ? QStringLiteral("none")
                         : cycle % 2 == 0 ? QStringLiteral("no-reply")
                                          : QStringLiteral("drop");
    if (m_first->setFault(mode, {}, -1, i))
        ++faultSwitches;
    else
        ++controlFailures;
    // The flag follows the request even when the control call failed, so a failed switch is not
    // retried before the box's next change of state.
    m_flapDown[i] = down;
}

void SoakFleet::setSecondDown(bool down) {
    if (down) {
        // Requests are counted before the kill and kept in m_secondRequests; finish() counts the
        // second process again only when it is up. An unreadable count (−1) adds nothing.
        m_secondRequests += qMax<qint64>(0, countRequests(*m_second, m_plan.restarting));
        m_second->stop(true);
        ++kills;
    } else if (m_second->restart()) {
        ++restarts;
    } else {
        ++restartFailures;
    }
    m_secondDown = down;
}

void SoakFleet::tick() {
    ++m_seconds;
    // The first process is restarted whenever it is found not running, and each such exit is
    // counted.
    if (!m_first->isRunning()) {
        ++unexpectedExits;
        m_first->restart();
    }
    const int flapping = m_plan.flapping;
    int k = 0;
    for (int i = 0; i < m_firstCount; ++i) {
        if (m_boxes[i].role != Flapping)
            continue;
        // Flapping boxes are staggered by period / count seconds. Default 40 / 8 = 5: the k-th
        // flapping box is down while (seconds + 5k) % 40 < 15, so exactly three of the eight are
        // down at any second.
        const qint64 t = m_seconds + qint64(k) * m_plan.flapPeriodS / qMax(1, flapping);
        const bool down = t % m_plan.flapPeriodS < m_plan.flapDownS;
        if (down != m_flapDown[i])
            setFlapDown(i, down, int(t / m_plan.flapPeriodS) + k);
        ++k;
    }
    // With kills off this stays false, so setSecondDown() is never called.
    const bool secondDown =
        m_plan.kills && (m_seconds + secondPhaseS) % secondPeriodS < secondDownS;
    if (secondDown != m_secondDown)
        setSecondDown(secondDown);
}

void SoakFleet::repairPasswords(const QString &password) {
    QMetaObject::invokeMethod(
        this,
        [this, password] {
            // Reading first means only boxes whose password differs are written, and each
            // successful write counts as a repair.
            const QString read =
                QStringLiteral("SELECT PASSWORD FROM MEMBERS WHERE PERSNUMBER = %1")
                    .arg(LockboxSim::AdminId);
            const QString write =
                QStringLiteral("UPDATE MEMBERS SET PASSWORD = '%1' WHERE PERSNUMBER = %2")
                    .arg(password)
                    .arg(LockboxSim::AdminId);
            for (int i = 0; i < m_boxes.size(); ++i) {
                LockboxSim &sim = inSecond(i) ? *m_second : *m_first;
                const int box = inSecond(i) ? i - m_firstCount : i;
                if (inSecond(i) && m_secondDown)
                    continue; // the next cycle's repair catches it
                if (sim.value(box, read).toString() == password)
                    continue;
                if (sim.exec(box, write))
                    ++passwordRepairs;
                else
                    ++controlFailures;
            }
        },
        Qt::QueuedConnection);
}

qint64 SoakFleet::countRequests(LockboxSim &sim, int boxes) {
    qint64 sum = 0;
    for (int box = 0; box < boxes; ++box) {
        const int n = sim.requestCount(box);
        // One failed count makes the whole sum −1, which the callers clamp to 0.
        if (n < 0)
            return -1;
        sum += n;
    }
    return sum;
}

void SoakFleet::finish() {
    // Without a running thread there is nothing to count, and requestsServed keeps its last value.
    if (!m_thread.isRunning())
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The timer is stopped first so that the schedule is frozen, and the second process
            // cannot be killed or restarted while its boxes are counted.
            if (m_timer)
                m_timer->stop();
            if (!m_first || !m_second)
                return;
            qint64 served = qMax<qint64>(0, countRequests(*m_first, m_firstCount));
            served += m_secondRequests;
            if (!m_secondDown)
                served += qMax<qint64>(0, countRequests(*m_second, m_plan.restarting));
            requestsServed = served;
        },
        Qt::BlockingQueuedConnection);
}

// Runs on the fleet thread, which owns the timer and both processes; the processes are released
// before the timer is deleted.
void SoakFleet::tearDown() {
    if (m_timer)
        m_timer->stop();
    m_first.reset();
    m_second.reset();
    delete m_timer;
    m_timer = nullptr;
}

void SoakFleet::stop() {
    if (!m_thread.isRunning())
        return;
    QMetaObject::invokeMethod(
        this, [this] { tearDown(); }, Qt::BlockingQueuedConnection);
    // The thread is only quit after tearDown() has finished on it, and wait() joins it, so nothing
    // runs on it when stop() returns.
    m_thread.quit();
    m_thread.wait();
}
