#pragma once

#include <QString>

class LockFleet;

// "Login ändern": the console acts under other login data from now on. The lock systems in the
// list keep logging in with their own; systems added afterwards use the new data. Nothing is
// sent to any box.
class LoginChange {
public:
    static void apply(LockFleet &fleet, qint64 userNumber, const QString &password);
};
