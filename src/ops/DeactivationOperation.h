#pragma once

#include "LockOperation.h"
#include "api/LockMember.h"

// "Löschen" of a lock user: after a question, the lock user is taken off its lock system's
// controller and deactivated in its database.
class DeactivationOperation : public LockOperation {
    Q_OBJECT
public:
    // `member` as the table of `record` has it.
    DeactivationOperation(theLwConnection *record, const LockMember &member,
                          OperationQuestions *questions);

protected:
    void run() override;

private:
    theLwConnection *m_record;
    LockMember m_member;
};
