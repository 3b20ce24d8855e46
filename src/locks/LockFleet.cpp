#include "LockFleet.h"

#include "api/LwTcpApi.h"
#include "locks/CertificateDetails.h"
#include "locks/FleetHealth.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "settings/Configurations.h"
#include "util/Utils.h"
#include "util/Wait.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

qint64 steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 steadyMs() {
    return steadyNs() / 1000000;
}

// CPU time the calling thread has used.
qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Pool thread: asks the box whether it still knows the session, unless the client is in use
// (NotAsked). No answer, or the session is gone: a new connection chain (blocking) tells which,
// and the rows are rebuilt from where it ends.
LwTcpApi::Session stillThere(LockwardenConnection *connection) {
    LwTcpApi *api = connection->api();
    const LwTcpApi::Session session = api->checkSession(20);
    if (session == LwTcpApi::Session::Lost && !Wait::quitting())
        api->reconnect();
    return session;
}

} // namespace

LockFleet::LockFleet(QObject *parent)
    : QObject(parent), m_health(new FleetHealth(this)),
      m_workers(std::make_shared<PollWorkerTracker>(this)), m_addTimer(new QTimer(this)) {
    m_addTimer->setSingleShot(true);
    m_addTimer->setInterval(0);
    connect(m_addTimer, &QTimer::timeout, this, &LockFleet::addWaiting);
    // A polling worker holds a pool thread while it waits for its lock's member tables (it
    // spends well over 99 % of that time waiting on this thread's replies): the pool must let
    // all of them wait at once (its default is one thread per core) and keep threads free
    // beyond them (workerLimit() says why).
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(std::max(maxWorkers + 2, pool->maxThreadCount()));
}

LockFleet::~LockFleet() {
    if (!m_shutDown)
        shutdown(1500);
    // A worker that still runs uses its record: leaving them allocated is the safe choice.
    if (!m_idle) {
        for (std::unique_ptr<theLwConnection> &record : m_records)
            (void)record.release();
    }
}

bool LockFleet::shutdown(int deadlineMs) {
    m_shutDown = true;
    m_addTimer->stop();
    // Workers still running end at once now: every wait they are in returns when quitting.
    // Their results are no longer wanted. A fleet shut down without a quit (tests make many in
    // one process) ends the waits the same way and lifts the quit again afterwards.
    const bool quitting = Wait::quitting();
    Wait::beginQuit();
    m_workers->detach();
    m_idle = m_workers->waitUntilIdle(QDeadlineTimer(deadlineMs));
    if (!quitting)
        Wait::resetQuitting();
    return m_idle;
}

bool LockFleet::contains(const theLwConnection *record) const {
    return record && m_byConnection.value(record->connection) == record;
}

theLwConnection *LockFleet::find(const LockwardenConnection *connection) const {
    return m_byConnection.value(connection);
}

QString LockFleet::keyOf(const theLwConnection *record) {
    return QString::number(reinterpret_cast<quintptr>(record->connection), 16);
}

theLwConnection *LockFleet::add(const QString &hostSpec) {
    auto owned = std::make_unique<theLwConnection>(std::make_unique<LockwardenConnection>(
        hostSpec, m_login.userNumber, QString(m_login.password)));
    theLwConnection *record = owned.get();
    m_records.push_back(std::move(owned));
    const LockwardenConnection *connection = record->connection;
    // The listener is in place before the connection starts: from then on the network thread
    // may set the flag at any moment.
    record->connection->status()->changed.setListener([changes = m_changes, connection] {
        std::lock_guard locker(changes->mutex);
        changes->connections.push_back(connection);
    });
    record->connection->api()->setCloseConnections(m_closeConnections);
    record->connection->start();
    m_systems.append(record);
    m_byConnection.insert(connection, record);
    touch(record, steadyMs());
    const LwStatusValues values = record->connection->status()->values();
    m_health->observe(keyOf(record), values.login.host,
                      FleetHealth::categoryOf(values.ready, values.state), {},
                      QDateTime::currentDateTime());
    emit systemAdded(record);
    return record;
}

void LockFleet::remove(theLwConnection *record) {
    if (!contains(record))
        return;
    m_systems.removeOne(record);
    forget(record);
    m_health->remove(keyOf(record));
    retire(record);
    emit systemRemoved(record);
}

void LockFleet::addList(const QStringList &hostSpecs) {
    m_toAdd.insert(m_toAdd.end(), hostSpecs.cbegin(), hostSpecs.cend());
    addWaiting();
}

void LockFleet::addWaiting() {
    for (int n = 0; n < listBatch && !m_toAdd.empty(); ++n) {
        const QString hostSpec = m_toAdd.front();
        m_toAdd.pop_front();
        add(hostSpec);
    }
    if (!m_toAdd.empty())
        m_addTimer->start();
    else
        emit listAdded();
}

void LockFleet::removeAll() {
    m_toAdd.clear();
    m_addTimer->stop();
    const QList<theLwConnection *> removed = m_systems;
    m_systems.clear();
    for (theLwConnection *record : removed) {
        forget(record);
        retire(record);
    }
    m_health->clear();
    emit cleared();
}

void LockFleet::retire(theLwConnection *record) {
    record->connection->api()->retire();
    m_retired.push_back(record);
}

void LockFleet::freeRetired() {
    // A command holds its record across questions and blocking calls, each of which runs a
    // nested event loop: records are freed only from the outermost one.
    if (m_retired.empty() || m_recordHolds > 0 || Wait::depth() > 0 ||
        QThread::currentThread()->loopLevel() > 1)
        return;
    QSet<const theLwConnection *> freed;
    std::erase_if(m_retired, [&](theLwConnection *record) {
        const LockwardenConnection *connection = record->connection;
        if (connection->status()->updating.load() || connection->api()->isBusy())
            return false; // a worker or an operation still uses it
        emit systemFreed(record);
        freed.insert(record);
        return true;
    });
    std::erase_if(m_records, [&](const std::unique_ptr<theLwConnection> &record) {
        return freed.contains(record.get());
    });
}

void LockFleet::forget(theLwConnection *record) {
    m_byConnection.remove(record->connection);
    m_queued.remove(record);
    if (const auto at = m_seenAt.constFind(record); at != m_seenAt.constEnd()) {
        m_seen.erase(*at);
        m_seenAt.erase(at);
    }
}

void LockFleet::storeHostList() const {
    QList<Configurations::HostEntry> hosts;
    hosts.reserve(m_systems.size() + qsizetype(m_toAdd.size()));
    for (const theLwConnection *record : m_systems) {
        const LwLoginData login = record->connection->status()->login();
        hosts.append({login.host, login.port});
    }
    for (const QString &hostSpec : m_toAdd) {
        const LwLoginData login = LockwardenConnection::parseHostSpec(hostSpec);
        hosts.append({login.host, login.port});
    }
    Configurations::instance().storeHostList(hosts);
}

// ---------------------------------------------------------------------------------------------
// Scheduling

int LockFleet::workerLimit() const {
    // Workers wait for this thread, and this thread's raster painting and image conversion hand
    // parts of their work to the same global pool and wait for them: workers that held every
    // pool thread would deadlock the window. Two pool threads (at least one on a pool made
    // smaller after start-up) always stay free of workers.
    return std::min(m_maxWorkers, std::max(1, QThreadPool::globalInstance()->maxThreadCount() - 2));
}

void LockFleet::setWorkerLimit(int jobs) {
    m_maxWorkers = std::clamp(jobs, 1, maxJobs);
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(std::max(m_maxWorkers + 2, pool->maxThreadCount()));
}

void LockFleet::poll() {
    freeRetired();
    takeChanges();
    startWaiting();
    // Online systems nobody asked for a while are asked whether they are still there, so a
    // box that drops out is noticed; their rows are left alone while they are.
    const qint64 now = steadyMs();
    const qint64 due = now - Utils::scaledMs(livenessMs);
    const int limit = workerLimit();
    while (!m_seen.empty() && m_seen.begin()->first <= due && m_running.load() < limit) {
        theLwConnection *record = m_seen.begin()->second;
        LwLockStatus *status = record->connection->status();
        const LwTcpApi *api = record->connection->api();
        // Offline, in use (an operation holds its slot, or a command's answer is still to come)
        // or about to be read anyway: its turn comes again a period later.
        const bool check = status->ready() && !status->updating.load() && !status->changed.load() &&
                           api->isIdle() && !api->isBusy();
        touch(record, now);
        if (check)
            startWorker(record, true);
    }
}

void LockFleet::takeChanges() {
    std::vector<const LockwardenConnection *> changes;
    {
        std::lock_guard locker(m_changes->mutex);
        changes.swap(m_changes->connections);
    }
    for (const LockwardenConnection *connection : changes) {
        theLwConnection *record = m_byConnection.value(connection);
        if (record && !m_queued.contains(record)) {
            m_queued.insert(record);
            m_waiting.push_back(record);
        }
    }
}

void LockFleet::startWaiting() {
    const int limit = workerLimit();
    while (!m_waiting.empty() && m_running.load() < limit) {
        theLwConnection *record = m_waiting.front();
        m_waiting.pop_front();
        if (!m_queued.remove(record))
            continue; // left the list meanwhile
        LwLockStatus *status = record->connection->status();
        // A system whose worker still runs is queued again when that worker ends.
        if (!status->changed.load() || status->updating.load())
            continue;
        startWorker(record, false);
    }
}

void LockFleet::startWorker(theLwConnection *record, bool check) {
    LwLockStatus *status = record->connection->status();
    status->changed = false;
    status->updating = true;
    if (!check)
        emit pollStarted(record);
    m_workers->queued(++m_running);
    const qint64 queuedAt = steadyNs();
    // The worker holds the tracker, not the fleet: it may outlive the fleet at quit.
    (void)QtConcurrent::run(QThreadPool::globalInstance(), [this, workers = m_workers, record,
                                                            queuedAt, check, reading = m_reading] {
        const qint64 startedAt = steadyNs();
        const qint64 cpuAt = threadCpuNs();
        const LwTcpApi::Session session =
            check ? stillThere(record->connection) : LwTcpApi::Session::Lost;
        if (session == LwTcpApi::Session::Alive) {
            workers->post([this, record] { finishCheck(record); });
        } else if (session == LwTcpApi::Session::NotAsked) {
            workers->post([this, record] { finishSkippedCheck(record); });
        } else {
            // A change to show, or a session found gone (and connected anew).
            const LockRowSnapshot snap = readLockwarden(record, *workers, reading);
            workers->post([this, record, snap] { finishRead(record, snap); });
        }
        workers->finished(startedAt - queuedAt, steadyNs() - startedAt, threadCpuNs() - cpuAt);
    });
}

void LockFleet::updateLockwarden(theLwConnection *record) {
    // A worker of its own on the calling thread: counted and flagged as one, so that the
    // fleet's workerEnded() balances it and no pool worker reads the system meanwhile.
    LwLockStatus *status = record->connection->status();
    if (status->updating.load()) {
        status->changed = true; // read again once the worker that reads it now has ended
        return;
    }
    status->changed = false;
    status->updating = true;
    ++m_running;
    const LockRowSnapshot snap = readLockwarden(record, *m_workers, m_reading);
    m_workers->post([this, record, snap] { finishRead(record, snap); });
}

LockRowSnapshot LockFleet::readLockwarden(theLwConnection *record, PollWorkerTracker &workers,
                                          Reading reading) {
    LockwardenConnection *connection = record->connection;
    if (connection->enterWorker() > 1)
        workers.overlapped();
    const LwStatusValues values = connection->status()->values();
    QList<LockMember> members;
    int activeCount = -1;
    if (values.ready && reading == Reading::Members)
        members = connection->members();
    else if (values.ready)
        activeCount = connection->api()->countActiveMembers();
    LockRowSnapshot snap = LockRowSnapshot::build(values, members);
    snap.activeCount = activeCount;
    connection->leaveWorker();
    return snap;
}

void LockFleet::finishRead(theLwConnection *record, const LockRowSnapshot &snap) {
    if (contains(record)) {
        touch(record, steadyMs());
        observe(record, snap);
        emit systemRead(record, snap);
    }
    workerEnded(record);
}

void LockFleet::finishCheck(theLwConnection *record) {
    if (contains(record)) {
        touch(record, steadyMs());
        const LwLockStatus *status = record->connection->status();
        const QString name = status->serverName();
        m_health->observe(keyOf(record), name.isEmpty() ? status->host() : name,
                          FleetHealth::Online, {}, QDateTime::currentDateTime());
        emit systemChecked(record);
    }
    workerEnded(record);
}

void LockFleet::finishSkippedCheck(theLwConnection *record) {
    // The client came into use after the tick chose it: asked again at the next tick that
    // finds it free.
    if (contains(record))
        touch(record, steadyMs() - Utils::scaledMs(livenessMs));
    workerEnded(record);
}

void LockFleet::workerEnded(theLwConnection *record) {
    record->connection->status()->updating = false;
    --m_running;
    takeChanges();
    // A change that came while the worker ran is read again.
    if (contains(record) && record->connection->status()->changed.load() &&
        !m_queued.contains(record)) {
        m_queued.insert(record);
        m_waiting.push_back(record);
    }
    startWaiting();
}

void LockFleet::touch(theLwConnection *record, qint64 nowMs) {
    if (const auto at = m_seenAt.constFind(record); at != m_seenAt.constEnd())
        m_seen.erase(*at);
    m_seenAt.insert(record, m_seen.emplace(nowMs, record));
}

void LockFleet::observe(theLwConnection *record, const LockRowSnapshot &snap) {
    QByteArray certificate;
    if (snap.state == LW_STATE_CERT_UNTRUSTED) {
        const QSslCertificate presented = record->connection->api()->untrustedCertificate();
        if (!presented.isNull())
            certificate = CertificateDetails::pin(presented);
    }
    const LwLoginData login = record->connection->status()->login();
    const QString name = snap.serverName.isEmpty()
                             ? QStringLiteral("%1:%2").arg(login.host).arg(login.port)
                             : snap.serverName;
    m_health->observe(keyOf(record), name, FleetHealth::categoryOf(snap.online, snap.state),
                      certificate, QDateTime::currentDateTime());
}
