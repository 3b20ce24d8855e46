#pragma once

#include "ReviewRow.h"
#include "policy/DesiredStatePlan.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>

// An access review ("Berechtigungsprüfung"): every active lock user of its scope, one row each,
// confirmed or revoked by the reviewer. It follows the boxes: a lock user that changes after
// the start needs a new decision, and one that joins the scope is added. When every row is
// decided its revocations become a desired-state plan (deactivation, or the revoked rights
// taken away), which the desired-state apply carries out; the review then ends with the results.
class Review {
    Q_DECLARE_TR_FUNCTIONS(Review)
public:
    struct Counts {
        int total = 0;
        int decided = 0;
        int confirmed = 0;
        int revoked = 0;       // whole access
        int revokedRights = 0; // single rights
        int changed = 0;       // rows marked "geändert seit Beginn" and still open
    };
    // A row's place: its system and its index among that system's rows.
    struct RowRef {
        int system = -1;
        int row = -1;
        bool operator==(const RowRef &) const = default;
    };

    Review() = default;
    // A review of `systems` as the console holds them now: one row per active lock user of
    // every system that was read. `id` names it (and its folder in the store).
    static Review start(const QString &id, const QList<DesiredStatePlan::System> &systems,
                        qint64 reviewer, const QString &osUser, const QDateTime &now);
    // A review id made from the time it starts: "20261214-154502".
    static QString idFor(const QDateTime &now);

    QString id() const { return m_id; }
    qint64 reviewer() const { return m_reviewer; }
    QString osUser() const { return m_osUser; }
    QDateTime started() const { return m_started; }
    QDateTime finished() const { return m_finished; }
    bool isFinished() const { return m_finished.isValid(); }
    // The audit trail's last hash when the review ended.
    QByteArray trailHash() const { return m_trailHash; }

    const QList<ReviewSystem> &systems() const { return m_systems; }
    const ReviewSystem &system(int index) const { return m_systems.at(index); }
    const ReviewRow &row(RowRef ref) const { return m_systems.at(ref.system).rows.at(ref.row); }
    int systemIndex(const QString &hostPort) const;
    Counts counts() const;

    // Why `decision` cannot be given to the row, or empty when it can: the lock user the
    // console logs in with is never revoked here (the console would shut itself out), and a
    // revocation of single rights names rights the lock user holds, and not all of them.
    QString refusal(RowRef ref, ReviewRow::Decision decision,
                    const std::array<QList<int>, 3> &revoked = {}) const;
    // Records the decision (UTC time `now`); false when refused (see refusal()).
    bool decide(RowRef ref, ReviewRow::Decision decision, const std::array<QList<int>, 3> &revoked,
                const QString &comment, const QDateTime &now);

    // Compares system `system`'s rows with its member table as the box has it now: a lock
    // user whose rights, names, title or active state differ is updated, marked "geändert seit
    // Beginn" and open again; an active lock user the review does not hold is added (marked
    // when the system had been read before). Returns the rows that changed or were added.
    QList<RowRef> refresh(int system, const QList<LockMember> &members);
    // refresh() for every system of the scope that `systems` holds a member table for.
    QList<RowRef> refresh(const QList<DesiredStatePlan::System> &systems);

    // The revocations still to be carried out on the boxes as `systems` hold them now: a
    // revoked lock user still active is deactivated; a lock user that still holds a revoked
    // right keeps the others. Systems without anything left to revoke are not in the plan;
    // one without a member table is "nicht erreichbar".
    QList<DesiredStatePlan::SystemPlan>
    revocationPlan(const QList<DesiredStatePlan::System> &systems) const;
    // The row the change of `member` on system `hostPort` came from.
    RowRef rowOf(const QString &hostPort, int memberId) const;
    void setResult(RowRef ref, const QString &result);
    void finish(const QDateTime &now, const QByteArray &trailHash);

    // The rights of `member` as the review shows them: "Code, Chipkarte (2 3)" for lock `lock`.
    static QString rightsText(const LockMember &member, int lock);
    static QString decisionText(ReviewRow::Decision decision);
    static QString decisionKey(ReviewRow::Decision decision);
    static std::optional<ReviewRow::Decision> decisionOf(const QString &key);
    // "1:2 2:10": rights as the desired-state file writes them.
    static QString rightsPairs(const std::array<QList<int>, 3> &rights);

    // For the store: a review put back together from what was saved.
    static Review restore(const QString &id, qint64 reviewer, const QString &osUser,
                          const QDateTime &started, const QDateTime &finished,
                          const QByteArray &trailHash, const QList<ReviewSystem> &systems);

private:
    QString m_id;
    qint64 m_reviewer = 0;
    QString m_osUser;
    QDateTime m_started;
    QDateTime m_finished;
    QByteArray m_trailHash;
    QList<ReviewSystem> m_systems;
};
