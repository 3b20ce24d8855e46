#pragma once

#include <QString>

class LockFleet;
class LockRows;
class OperationRunner;
struct theLwConnection;

// The console's login data and the administrator's password: new login data for lock systems
// added later, another login on one lock system, and the password change on every online one.
class LoginCommands {
public:
    // Asks for new login data; lock systems that exist keep theirs.
    static void newLoginData(LockFleet &fleet);
    // Logs the lock system `selected` in again with other credentials.
    static void loginAs(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                        theLwConnection *selected);
    // Changes the administrator's password on every online lock system.
    static void changePassword(LockFleet &fleet, OperationRunner &runner, LockRows &rows);

    // The question asked when `offline` (> 0) lock systems cannot be reached.
    static QString offlineQuestion(int offline);
    // The first failed check of the password dialog's input, or an empty text when it passes.
    static QString passwordError(const QString &current, const QString &oldPassword,
                                 const QString &newPassword, const QString &repeated);
    // Shortest password a lock accepts.
    static constexpr int minPasswordLength = 6;
};
