#pragma once

#include "DesiredStatePlan.h"
#include "ops/LockOperation.h"
#include "settings/StdRights.h"

#include <QList>
#include <QString>

struct theLwConnection;

// Carries out the planned changes of one lock system, under its operation slot: lock users are
// added (the next free lock user number), reactivated, changed (names, title, rights) and
// deactivated (the controller step first) with the statements the console sends for a member.
// Before each change the member table read at the start of the run is compared with what the
// plan saw: a person or lock user that changed on the box since is skipped ("geändert seit der
// Planung"), never overwritten. A result and an audit entry per change; the system's result at
// the end (Done when every change was carried out and confirmed).
class DesiredStateApply : public LockOperation {
    Q_OBJECT
public:
    enum ChangeOutcome : int { Applied = 0, Failed = 1, ChangedSincePlan = 2, NotSent = 3 };

    struct ChangeResult {
        int index = 0; // into the changes given
        ChangeOutcome outcome = NotSent;
        int code = 0;
        int lockUser = 0; // the lock user number it has (an added one: the one given)
    };

    // `changes`: the plan's changes of `record` (exempt ones are passed over); `stdRights`:
    // the template, whose web password is given to lock users added with "Vorlage".
    DesiredStateApply(theLwConnection *record,
                      const QList<DesiredStatePlan::PlannedChange> &changes,
                      const StdRights &stdRights);

    // The results so far, in the order of the changes. Any thread.
    QList<ChangeResult> changeResults() const;

    static QString outcomeText(ChangeOutcome outcome);
    // "applied", "failed", "changed-since-plan", "not-sent".
    static QString outcomeKey(ChangeOutcome outcome);

Q_SIGNALS:
    // Change `index` is done (`done` of `total` changes of this system).
    void changeDone(const DesiredStateApply::ChangeResult &result, int done, int total);

protected:
    void run() override;

private:
    ChangeResult apply(int index, QList<LockMember> &table, int *nextId);
    void record(const ChangeResult &result);

    theLwConnection *m_record;
    QList<DesiredStatePlan::PlannedChange> m_changes;
    StdRights m_stdRights;
    mutable std::mutex m_resultsMutex;
    QList<ChangeResult> m_results;
};

Q_DECLARE_METATYPE(DesiredStateApply::ChangeResult)
