#pragma once

#include "LockOperation.h"
#include "api/LockMember.h"
#include "settings/StdRights.h"

// A rights template applied to a lock user already on its lock system: the lock user's rights
// are rewritten from the template for each lock of the system, and its web password set when
// the template has one. Asks nothing; the caller has asked what it needs to.
class RightsOperation : public LockOperation {
    Q_OBJECT
public:
    // `member` as the table of `record` has it.
    RightsOperation(theLwConnection *record, const LockMember &member, const StdRights &rights);

protected:
    void run() override;

private:
    theLwConnection *m_record;
    LockMember m_member;
    StdRights m_rights;
};
