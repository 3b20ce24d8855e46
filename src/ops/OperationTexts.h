#pragma once

#include "OperationMessage.h"

#include <QString>

class LockwardenConnection;

// Messages that several operations leave: the lock system is busy, the lock user is gone.
class OperationTexts {
public:
    static QString busyText();
    static QString goneText();
    // "Busy", headed by the system's server name (its host while it has none).
    static OperationMessage busy(const LockwardenConnection *connection);
    // The lock user is no longer on its system (the table was read anew meanwhile).
    static OperationMessage gone(const QString &header);
    // "Lastname, Firstname".
    static QString personHeader(const QString &lastName, const QString &firstName);
};
