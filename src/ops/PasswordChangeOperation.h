#pragma once

#include "LockOperation.h"
#include "settings/SecretString.h"

#include <QList>

// "neues Passwort": the administrator's password changed on every lock system of a list that is
// online when its turn comes. Every change is sent before the first answer is awaited; each
// system's slot is held until its answer came, so nothing comes in between. A system whose box
// confirms logs in with the new password from then on.
class PasswordChangeOperation : public LockOperation {
    Q_OBJECT
public:
    PasswordChangeOperation(const QList<theLwConnection *> &systems, qint64 userNumber,
                            const QString &newPassword, OperationQuestions *questions);

    // The longest the operation waits for the boxes' answers, all together.
    static constexpr int answerSeconds = 30;

protected:
    void run() override;

private:
    QList<theLwConnection *> m_systems;
    qint64 m_userNumber;
    SecretString m_password;
};
