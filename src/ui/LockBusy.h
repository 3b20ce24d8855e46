#pragma once

#include <QString>

class LockwardenConnection;

// What a command tells the user when its lock system is busy with another operation, or when
// what it acts on went away while it asked or waited.
class LockBusy {
public:
    static QString busyText();
    static QString goneText();

    // Says the lock system is busy (header: its server name, or its host when it has none yet).
    // Nothing is shown while the console quits.
    static void report(const LockwardenConnection *connection);
};
