#pragma once

#include "LockOperation.h"
#include "api/LockMember.h"

#include <QList>

// One-time remote release: of one lock user on its own lock system, of every lock user of one
// lock system who needs a release, or of one person (found by personnel number in each system's
// own table) on every online lock system of a list.
class ReleaseOperation : public LockOperation {
    Q_OBJECT
public:
    static constexpr int Released = 0;
    static constexpr int LockInUse = 130;

    // `member` as the table of `record` has it.
    ReleaseOperation(theLwConnection *record, const LockMember &member,
                     OperationQuestions *questions);
    // Every active lock user of `record` who holds the remote release right on one of its
    // locks, one result each (`data`: the lock user number), under one hold of its slot.
    ReleaseOperation(theLwConnection *record, OperationQuestions *questions);
    // The person with `persNumber` (`header`: "Lastname, Firstname") on every system of
    // `systems` that is online when its turn comes.
    ReleaseOperation(const QList<theLwConnection *> &systems, qint64 persNumber,
                     const QString &header, OperationQuestions *questions);

    // The message reporting a failed release with `code`.
    static QString failureText(int code);

protected:
    void run() override;

private:
    enum class Scope { OneLockUser, AllLockUsers, Everywhere };

    void releaseOne();
    void releaseAllLockUsers();
    void releaseEverywhere();
    // Takes `record`'s slot and sends the release of `member`; the result.
    OperationResult send(theLwConnection *record, const LockMember &member, const char *action,
                         const QString &header);
    // Sends the release of `member` on `record`, whose slot is held (`code` says why it is
    // not: LW_RC_BUSY, LW_RC_ABANDONED), and records it; the result.
    OperationResult sendHeld(theLwConnection *record, const LockMember &member, int code,
                             const char *action, const QString &header);

    QList<theLwConnection *> m_systems;
    LockMember m_member;
    qint64 m_persNumber = 0;
    QString m_header;
    Scope m_scope = Scope::OneLockUser;
};
