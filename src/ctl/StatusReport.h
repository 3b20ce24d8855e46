#pragma once

#include "ops/FleetReader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>

// The status command's output: a table for people, or JSON for scripts
//     {"systems":[{"host":"h:p","server":"…","state":"online","fingerprint":null,
//                  "lockUsers":12,"since":"2026-12-14T10:00:00Z"}]}
class StatusReport {
    Q_DECLARE_TR_FUNCTIONS(StatusReport)
public:
    static QByteArray json(const QList<FleetReader::System> &systems);
    // Columns aligned; an untrusted certificate's fingerprint on a line of its own.
    static QString table(const QList<FleetReader::System> &systems, const QDateTime &now);
    // The state as people read it: "online", "offline", "Anmeldung abgelehnt", "Zertifikat".
    static QString stateText(FleetHealth::Category category);
};
