#pragma once

#include "DesiredStatePlan.h"
#include "DesiredStateReader.h"

#include <QByteArray>
#include <QList>

struct theLwConnection;

// A desired-state file planned against the fleet the console (or the command line) holds:
// every lock system of the list with its state, its member table as the poll last read it and
// the user the console logs in with there. Reads only what is held; sends nothing.
class FleetPlanning {
public:
    static QList<DesiredStatePlan::System> systemsOf(const QList<theLwConnection *> &records);
    // The record of the system `hostPort` ("host:port") in `records`, or null: a plan names
    // systems by address, and the list may have changed since it was made.
    static theLwConnection *recordOf(const QList<theLwConnection *> &records,
                                     const QString &hostPort);
    // Reads `bytes` against those systems' "host:port" and server names.
    static DesiredStateReader::Result read(const QByteArray &bytes,
                                           const QList<DesiredStatePlan::System> &systems);
};
