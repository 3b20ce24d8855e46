#pragma once

#include "api/LockMember.h"

#include <QString>

class LockFleet;
class OperationRunner;
class lwTreeWidgetItem;

// One-time remote release of a lock user: on its own lock system, or of the same person
// (found by personnel number) on every online lock system.
class RemoteRelease {
public:
    static constexpr int Released = 0;
    static constexpr int LockInUse = 130;

    static void releaseSelected(LockFleet &fleet, OperationRunner &runner,
                                const lwTreeWidgetItem *selected);
    static void releaseEverywhere(LockFleet &fleet, OperationRunner &runner,
                                  const lwTreeWidgetItem *selected);

    // The message reporting a failed release with `code`.
    static QString failureText(int code);
    // The member record a lock user row carries.
    static LockMember memberOf(const lwTreeWidgetItem &row);
};
