#pragma once

#include "OperationMessage.h"

#include <QMetaType>
#include <QString>

struct theLwConnection;

// How an operation ended on one lock system.
struct OperationResult {
    enum Outcome : int {
        Done = 0,      // carried out; `code` is the box's answer (0 confirmed)
        Failed = 1,    // sent, and the box refused or did not answer (`code`)
        Busy = 2,      // another operation held the system; nothing was sent
        Gone = 3,      // the lock user is no longer on the system; nothing was sent
        Removed = 4,   // the system left the list; nothing was sent
        Skipped = 5,   // not online, or not to be acted on (the notice says why)
        Declined = 6,  // a question was answered no
        Cancelled = 7, // cancelled or quitting before it was sent
    };

    theLwConnection *system = nullptr;
    Outcome outcome = Done;
    // The box's rc, or one of the console's codes (LW_RC_BUSY, LW_RC_ABANDONED,
    // LW_RC_NO_ANSWER, LW_STATE_TIMEOUT).
    int code = 0;
    // What the administrator is told about it, if anything (translated).
    OperationMessage notice;
    // The system's member table was written: it is read anew and its rows rebuilt.
    bool membersChanged = false;
    // What the step leaves for the caller: the controller step's rc of a deactivation, the
    // lock user number given by a distribution.
    int data = 0;

    bool succeeded() const { return outcome == Done && code == 0; }
};

Q_DECLARE_METATYPE(OperationResult)
