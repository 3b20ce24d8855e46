#pragma once

#include <QString>

class lwStudioMainForm;

// The console's login data and the administrator's password: new login data for lock systems
// added later, another login on one lock system, and the password change on every online one.
class LoginCommands {
public:
    // Asks for new login data; lock systems that exist keep theirs.
    static void newLoginData(lwStudioMainForm &window);
    // Logs the selected lock system in again with other credentials.
    static void loginAs(lwStudioMainForm &window);
    // Changes the administrator's password on every online lock system.
    static void changePassword(lwStudioMainForm &window);

    // The question asked when `offline` (> 0) lock systems cannot be reached.
    static QString offlineQuestion(int offline);
    // The first failed check of the password dialog's input, or an empty text when it passes.
    static QString passwordError(const QString &current, const QString &oldPassword,
                                 const QString &newPassword, const QString &repeated);
    // Shortest password a lock accepts.
    static constexpr int minPasswordLength = 6;
};
