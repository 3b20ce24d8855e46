#pragma once

#include "export/ExportLockSnapshot.h"
#include "locks/FleetHealth.h"
#include "locks/LockFleet.h"

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QTimer;
struct theLwConnection;

// Reads a lock list once, without a window: every system is logged in to and, when it is
// online, its lock users are read, as the console's poll does it. read() returns when every
// system has settled (online and read, or refused, or not reachable) or the deadline passed;
// a system that has not settled by then counts as offline. An unpinned or changed certificate
// is never trusted: such a system settles as "certificate" with the fingerprint it presented.
class FleetReader : public QObject {
    Q_OBJECT
public:
    struct System {
        QString hostPort; // "host:port"
        QString server;
        FleetHealth::Category category = FleetHealth::Offline;
        int state = 0;          // the client's state code
        QByteArray fingerprint; // SHA-256 (hex) of an untrusted certificate, else empty
        int lockUsers = 0;      // active lock users (online systems)
        QDateTime since;        // when it entered its category in this run
        bool settled = false;
    };

    // `jobs`: systems read at once (1 to LockFleet::maxJobs). With Reading::ActiveCount only
    // the number of each online system's active lock users is asked (one query; no member
    // table is read or kept): enough for a status report.
    FleetReader(const QStringList &hostSpecs, qint64 userNumber, const QString &password, int jobs,
                LockFleet::Reading reading = LockFleet::Reading::Members,
                QObject *parent = nullptr);
    ~FleetReader() override;

    // Waits until every system settled or `deadline` passed; false when the wait ended because
    // the application quits.
    bool read(QDeadlineTimer deadline);

    // The systems in list order, as they stand now.
    QList<System> systems() const;
    // What the export documents of each online system, in list order.
    QList<ExportLockSnapshot> onlineSnapshots() const;
    // What the console holds of every system of the list (the access report's input).
    QList<ExportLockSnapshot> allSnapshots() const;

    LockFleet &fleet() { return *m_fleet; }

    static QString categoryName(FleetHealth::Category category);
    // "host:port" of the system `record`, as the command line, plans and reviews name systems.
    static QString hostPortOf(const theLwConnection *record);

Q_SIGNALS:
    // `settled` of `total` systems have settled.
    void progress(int settled, int total);

private:
    void settle(theLwConnection *record, bool online, int state, int lockUsers);

    void addNext();

    std::unique_ptr<LockFleet> m_fleet;
    QTimer *m_tick;
    // Counting only, the systems are taken on a few at a time, each connection closed after
    // its answer: the memory stays that of the systems under way, not of the whole list.
    QStringList m_toAdd;
    qsizetype m_nextToAdd = 0;
    int m_total = 0;
    QHash<const theLwConnection *, System> m_settled;
    int m_open = 0;
};
