/*
 * Turns the connection records the console holds into the plain system descriptions that planning
 * and reviews work on, reads a desired-state file against those systems, and finds a record again
 * by its address. systemsOf() gives the list that read() and any plan built on the file take as
 * input; recordOf() maps a planned "host:port" back to a live record. Nothing here is sent to a
 * box.
 */
#include "FleetPlanning.h"

#include "locks/FleetHealth.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "ops/FleetReader.h"

#include <algorithm>

QList<DesiredStatePlan::System> FleetPlanning::systemsOf(const QList<theLwConnection *> &records) {
    QList<DesiredStatePlan::System> systems;
    systems.reserve(records.size());
    for (const theLwConnection *record : records) {
        const LwStatusValues values = record->connection->status()->values();
        DesiredStatePlan::System system;
        // The port is always written, the form DesiredStateReader::hostPort() gives, so addresses
        // from the file and from the fleet compare as plain strings.
        system.hostPort = QStringLiteral("%1:%2").arg(values.login.host).arg(values.login.port);
        system.server = values.serverName;
        system.state =
            FleetReader::categoryName(FleetHealth::categoryOf(values.ready, values.state));
        // Only a ready connection gives its cached member table; otherwise `members` stays without
        // a value, which Review::start() records as "not read" and revocationPlan() as not
        // reachable.
        if (values.ready)
            system.members = record->connection->cachedMembers();
        system.loginUser = values.login.userNumber;
        // Capped at the three rights slots a row holds; a count of zero or less leaves the field
        // at its default.
        if (values.numberOfLocks > 0)
            system.locks = std::min(values.numberOfLocks, 3);
        systems.append(system);
    }
    return systems;
}

DesiredStateReader::Result FleetPlanning::read(const QByteArray &bytes,
                                               const QList<DesiredStatePlan::System> &systems) {
    QStringList hostPorts;
    QHash<QString, QString> serverNames;
    for (const DesiredStatePlan::System &system : systems) {
        hostPorts.append(system.hostPort);
        // A system without a server name can only be named by address; when two systems share a
        // name, QHash::insert keeps the later one.
        if (!system.server.isEmpty())
            serverNames.insert(system.server, system.hostPort);
    }
    return DesiredStateReader::read(bytes, hostPorts, serverNames);
}

theLwConnection *FleetPlanning::recordOf(const QList<theLwConnection *> &records,
                                         const QString &hostPort) {
    // First match by address wins; null when the system has left the list since the plan was made.
    for (theLwConnection *record : records) {
        if (FleetReader::hostPortOf(record) == hostPort)
            return record;
    }
    return nullptr;
}
