#pragma once

#include "LockOperation.h"
#include "api/LockMember.h"
#include "settings/StdRights.h"

#include <QList>

// Copies a staff member onto lock systems as a lock user with the standard rights template:
// the smallest free lock user number, an overwrite question for an existing active member, the
// clash message for another active member with the same personnel number, the take-over of an
// inactive one; the system then reads its members anew.
class DistributionOperation : public LockOperation {
    Q_OBJECT
public:
    // `staff` (no lock user number) onto each system of `targets` in turn, with `rights`. With
    // `askFirst` the administrator is asked once before anything is written ("an alle
    // Schlösser übertragen?").
    DistributionOperation(const QList<theLwConnection *> &targets, const LockMember &staff,
                          const StdRights &rights, bool askFirst, OperationQuestions *questions);

protected:
    void run() override;

private:
    OperationResult copyTo(theLwConnection *record);

    QList<theLwConnection *> m_targets;
    LockMember m_staff;
    StdRights m_rights;
    bool m_askFirst;
};
