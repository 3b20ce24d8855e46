/*
 * Runs a LockFleet without a window, counting systems as they settle. The constructor either adds
 * every host at once or, when only counting, adds up to 64 and then one more each time a system
 * settles for the first time. read() starts a timer that calls LockFleet::poll every 100 ms and
 * waits until m_open reaches zero, the deadline passes or the application quits. settle() keeps
 * each system's latest state in m_settled. systems() joins that state with the fleet's list, its
 * health times and untrusted certificates, and appends the hosts never added.
 */
#include "FleetReader.h"

#include "api/LwConstants.h"
#include "api/LwTcpApi.h"
#include "export/OverviewDocument.h"
#include "locks/CertificateDetails.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "util/Wait.h"

#include <QTimer>

namespace {

// The console's poll interval: how often the fleet takes in changes and starts workers.
constexpr int tickMs = 100;
// Counting only: systems under way at once.
constexpr int underWay = 64;

} // namespace

// Built from the login data rather than the server name, so it exists even for systems never
// reached.
QString FleetReader::hostPortOf(const theLwConnection *record) {
    const LwLoginData login = record->connection->status()->login();
    return QStringLiteral("%1:%2").arg(login.host).arg(login.port);
}

FleetReader::FleetReader(const QStringList &hostSpecs, qint64 userNumber, const QString &password,
                         int jobs, LockFleet::Reading reading, QObject *parent)
    : QObject(parent), m_fleet(std::make_unique<LockFleet>()), m_tick(new QTimer(this)) {
    m_fleet->setWorkerLimit(jobs);
    m_fleet->setReading(reading);
    m_fleet->login().userNumber = userNumber;
    m_fleet->login().password = password;
    // systemRead can arrive more than once per system; settle() counts a system only on its first
    // call and updates it afterwards.
    connect(m_fleet.get(), &LockFleet::systemRead, this,
            [this](theLwConnection *record, const LockRowSnapshot &snap) {
                // A system still on its way (logging in) has state OK without being online.
                if (snap.online || snap.state != LW_STATE_OK)
                    settle(record, snap.online, snap.state,
                           snap.activeCount >= 0 ? snap.activeCount : int(snap.users.size()));
            });
    m_total = int(hostSpecs.size());
    m_open = m_total;
    // When only counting, connections are closed after each answer and hosts wait in m_toAdd.
    // Example: with 200 hosts, 64 start here and each first settle adds one of the remaining 136.
    if (reading == LockFleet::Reading::ActiveCount) {
        m_fleet->setCloseConnections(true);
        m_toAdd = hostSpecs;
        for (int i = 0; i < underWay && m_nextToAdd < m_toAdd.size(); ++i)
            addNext();
    } else {
        for (const QString &host : hostSpecs)
            m_fleet->add(host);
    }
    m_tick->setInterval(tickMs);
    // Started only in read(), so the fleet is polled only while a read runs.
    connect(m_tick, &QTimer::timeout, m_fleet.get(), &LockFleet::poll);
}

FleetReader::~FleetReader() {
    m_tick->stop();
    // The tick is stopped first so no poll runs while the fleet shuts down.
    m_fleet->shutdown(1500);
}

void FleetReader::addNext() {
    // Callers check m_nextToAdd against m_toAdd's size first.
    m_fleet->add(m_toAdd[m_nextToAdd++]);
}

void FleetReader::settle(theLwConnection *record, bool online, int state, int lockUsers) {
    System &system = m_settled[record];
    // Only the first settle of a system lowers m_open and makes room for the next host.
    if (!system.settled) {
        --m_open;
        // The next system is taken on from the event loop, outside the fleet's signal.
        if (m_nextToAdd < m_toAdd.size())
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Checked again when the queued call runs, since earlier queued calls may have
                    // taken the last hosts meanwhile.
                    if (m_nextToAdd < m_toAdd.size())
                        addNext();
                },
                Qt::QueuedConnection);
    }
    system.settled = true;
    system.state = state;
    system.category = FleetHealth::categoryOf(online, state);
    // A system that is not online reports 0 lock users, whatever count came with it.
    system.lockUsers = online ? lockUsers : 0;
    // Also sent on repeated settles of the same system, with an unchanged count.
    emit progress(m_total - m_open, m_total);
}

bool FleetReader::read(QDeadlineTimer deadline) {
    m_tick->start();
    Wait wait;
    wait.notifyOn(m_fleet.get(), &LockFleet::systemRead);
    // Each systemRead wakes the wait to test m_open.
    const Wait::Result result = wait.until(deadline, [this] { return m_open <= 0; });
    m_tick->stop();
    // A deadline that passes still returns true; systems not settled then show as offline in
    // systems().
    return result != Wait::Quitting;
}

QList<FleetReader::System> FleetReader::systems() const {
    QList<System> systems;
    systems.reserve(m_fleet->systems().size());
    for (const theLwConnection *record : m_fleet->systems()) {
        // A system that never settled gets a default entry here: not settled, category Offline.
        System system = m_settled.value(record);
        system.hostPort = hostPortOf(record);
        system.server = record->connection->status()->serverName();
        if (!system.settled)
            system.category = FleetHealth::Offline;
        // Only systems in the Certificate category carry a fingerprint, and only when their client
        // holds an untrusted certificate.
        if (system.category == FleetHealth::Certificate) {
            const QSslCertificate presented = record->connection->api()->untrustedCertificate();
            if (!presented.isNull())
                system.fingerprint = CertificateDetails::pin(presented);
        }
        const FleetHealth::Since since = m_fleet->health().since(LockFleet::keyOf(record));
        // Left empty when the fleet's health has no record for this system.
        system.since = since.known ? since.stateSince : QDateTime();
        systems.append(system);
    }
    // Systems the run did not get to before its time was up: not reached.
    for (qsizetype i = m_nextToAdd; i < m_toAdd.size(); ++i) {
        const LwLoginData login = LockwardenConnection::parseHostSpec(m_toAdd[i]);
        System system;
        system.hostPort = QStringLiteral("%1:%2").arg(login.host).arg(login.port);
        system.category = FleetHealth::Offline;
        systems.append(system);
    }
    return systems;
}

QList<ExportLockSnapshot> FleetReader::onlineSnapshots() const {
    QList<ExportLockSnapshot> snapshots;
    for (const theLwConnection *record : m_fleet->systems()) {
        // Only systems whose connection is ready are documented.
        if (record->connection->status()->ready())
            snapshots.append(OverviewDocument::snapshot(*record->connection));
    }
    return snapshots;
}

QList<ExportLockSnapshot> FleetReader::allSnapshots() const {
    QList<ExportLockSnapshot> snapshots;
    snapshots.reserve(m_fleet->systems().size());
    for (const theLwConnection *record : m_fleet->systems()) {
        ExportLockSnapshot snap;
        // Every system is included, ready or not, with whatever members its connection has cached.
        snap.status = record->connection->status()->values();
        snap.members = record->connection->cachedMembers();
        snapshots.append(snap);
    }
    return snapshots;
}

QString FleetReader::categoryName(FleetHealth::Category category) {
    switch (category) {
    case FleetHealth::Online:
        return QStringLiteral("online");
    case FleetHealth::Refused:
        return QStringLiteral("refused");
    case FleetHealth::Certificate:
        return QStringLiteral("certificate");
    // Any other category, Offline included, is named "offline".
    default:
        return QStringLiteral("offline");
    }
}
