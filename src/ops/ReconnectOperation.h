#pragma once

#include "LockOperation.h"
#include "api/LwLoginData.h"

#include <optional>

// Logs one lock system in again and lets it be read anew: "Aktualisieren" with the login data it
// last used (its own: a password change follows it once its box confirms it), or "Anmelden
// als..." with other credentials for that system alone. Refused as busy while another
// operation holds the system, since a new connection chain would replace its request.
class ReconnectOperation : public LockOperation {
    Q_OBJECT
public:
    // Reconnects `record` with its own login data.
    explicit ReconnectOperation(theLwConnection *record);
    // Reconnects `record` as `userNumber` with `password` (recorded as "login-as").
    ReconnectOperation(theLwConnection *record, qint64 userNumber, const QString &password);

protected:
    void run() override;

private:
    theLwConnection *m_record;
    std::optional<LwLoginData> m_other;
};
