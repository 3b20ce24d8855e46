#pragma once

#include "CtlOptions.h"
#include "policy/DesiredStatePlan.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class FleetReader;
struct theLwConnection;

// Carries out one parsed command of lockwarden-ctl and returns its exit code: reads the fleet
// (the console's list and settings, or the ones the options name), writes results on stdout
// and messages on stderr, and records what it writes in the console's audit trail.
class CtlCommands {
    Q_DECLARE_TR_FUNCTIONS(CtlCommands)
public:
    explicit CtlCommands(const CtlOptions &options);
    ~CtlCommands();
    CtlCommands(const CtlCommands &) = delete;
    CtlCommands &operator=(const CtlCommands &) = delete;

    int run();

    // The exit code of a fleet that was read: 0 every system online, 1 some not, 3 none.
    static int fleetCode(int total, int online);

private:
    int readFleet();
    int status();
    int exportFile();
    int report();
    int snapshot();
    int plan();
    int apply();
    // Reads the desired-state file named by the options and plans it against the fleet read;
    // false with a message when the file cannot be read or is malformed.
    bool makePlan(QList<DesiredStatePlan::SystemPlan> *plan);
    static StdRights stdRights();
    // The second person for apply under dual control (--approver and its password file),
    // proven at `affected`; nothing, with a message, when not approved (m_approvalFailed
    // then holds the exit code).
    std::optional<qint64> approve(const QList<theLwConnection *> &affected);
    int verifyAudit();
    // The systems of the list whose access review is due (status 1 when there are any).
    int reviewStatus();

    // The lock list to read: --list or the console's. Nothing with a message on stderr.
    bool hostSpecs(QStringList *hosts);
    // Tells on stderr which systems are not online; returns the fleet's exit code.
    int reportUnreachable();
    // The written file's name as the trail records it: absolute.
    QString auditedName() const;
    // `written` or not: the audit entry, the message, the exit code.
    int finishWrite(bool written, const QString &detail);

    CtlOptions m_options;
    std::unique_ptr<FleetReader> m_reader;
    bool m_progressShown = false;
    int m_approvalFailed = 0;
};
