#pragma once

#include "api/LockMember.h"

#include <QString>

#include <optional>

class LockFleet;
class LockRows;
class LockwardenConnection;
class OperationRunner;
class lwTreeWidgetItem;
struct theLwConnection;

// One-time remote release of a lock user: on its own lock system, or of the same person
// (found by personnel number) on every online lock system.
class RemoteRelease {
public:
    static constexpr int Released = 0;
    static constexpr int LockInUse = 130;

    static void releaseSelected(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                                const lwTreeWidgetItem *selected);
    static void releaseEverywhere(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                                  const lwTreeWidgetItem *selected);

    // Every lock user of `selected` who needs a remote release, after one question; failures are
    // told one by one, and at the end how many were released.
    static void releaseAllLockUsers(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                                    theLwConnection *selected);

    // The message reporting a failed release with `code`.
    static QString failureText(int code);
    // The lock user that `row` (a lock user row) shows, as the table of its lock system
    // `connection` holds it now; nothing when the table no longer has it.
    static std::optional<LockMember> lockUserOf(const LockwardenConnection &connection,
                                                const lwTreeWidgetItem &row);
    // Tells (once the event loop turns) that the lock user `row` shows is no longer on its lock
    // system.
    static void tellGone(const lwTreeWidgetItem &row);
};
