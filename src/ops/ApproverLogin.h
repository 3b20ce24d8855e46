#pragma once

#include <QString>

// The second administrator of a dual-control action as that person entered it: a user number
// and a password. The password is only passed on to the approval's own logins and overwritten
// after use (SecretString::wipe); it is never stored.
struct ApproverLogin {
    qint64 userNumber = 0;
    QString password;
};
