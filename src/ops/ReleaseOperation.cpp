/*
 * Releases lock users once by remote, in one of three scopes chosen by the constructor: one member
 * on one system, every lock user with the remote-release right on one system, or one person by
 * personnel number on a list of systems. Each scope asks the administrator first, re-checks what
 * it acts on after the answer, and passes dual-control approval. It then sends through send() or
 * sendHeld(), which audit each attempt and turn its code into an OperationResult. The all-users
 * scope holds one slot for all its members and reports one result per member.
 */
#include "ReleaseOperation.h"

#include "CommandSlot.h"
#include "OperationTexts.h"
#include "api/LwTcpApi.h"
#include "audit/AuditAction.h"
#include "audit/AuditRecorder.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "util/Wait.h"

#include <QCoreApplication>

namespace {

// How long a release waits for another operation on its lock system.
constexpr int releaseSlotSeconds = 60;

} // namespace

// One member on one system: the member is kept so releaseOne() can look it up again by id, and its
// name heads the messages.
ReleaseOperation::ReleaseOperation(theLwConnection *record, const LockMember &member,
                                   OperationQuestions *questions)
    : LockOperation(questions), m_systems{record}, m_member(member),
      m_persNumber(member.persNumber),
      m_header(OperationTexts::personHeader(member.lastName, member.firstName)) {}

// Every lock user of one system with the remote-release right; no member or header is kept, since
// the server name heads the messages.
ReleaseOperation::ReleaseOperation(theLwConnection *record, OperationQuestions *questions)
    : LockOperation(questions), m_systems{record}, m_scope(Scope::AllLockUsers) {}

// One person on several systems, found on each system by personnel number when its turn comes.
ReleaseOperation::ReleaseOperation(const QList<theLwConnection *> &systems, qint64 persNumber,
                                   const QString &header, OperationQuestions *questions)
    : LockOperation(questions), m_systems(systems), m_persNumber(persNumber), m_header(header),
      m_scope(Scope::Everywhere) {}

// LockInUse gets its own text; any other code is shown in parentheses, e.g. code 12 ends the text
// with "(12)".
QString ReleaseOperation::failureText(int code) {
    if (code == LockInUse)
        return QCoreApplication::translate(
            "RemoteRelease", "Bei dem Freischaltversuch ist ein Fehler aufgetreten! Das Schloss "
                             "wird gerade verwendet.");
    return QCoreApplication::translate("RemoteRelease",
                                       "Bei dem Freischaltversuch ist ein Fehler aufgetreten! (%1)")
        .arg(code);
}

void ReleaseOperation::run() {
    switch (m_scope) {
    case Scope::OneLockUser:
        releaseOne();
        break;
    case Scope::AllLockUsers:
        releaseAllLockUsers();
        break;
    case Scope::Everywhere:
        releaseEverywhere();
        break;
    }
}

void ReleaseOperation::releaseOne() {
    // m_systems holds the single record given to the constructor.
    theLwConnection *record = m_systems.constFirst();
    LockwardenConnection *connection = record->connection;
    const OperationMessage question{
        m_header,
        QCoreApplication::translate(
            "RemoteRelease",
            "Soll der Schlossbenutzer fuer das Schloss '%1' einmalig freigeschaltet werden?")
            .arg(connection->status()->serverName()),
        OperationMessage::Question, OperationMessage::YesNo};
    // A no, or a question left unanswered, ends the system as declined before anything is checked
    // or sent.
    if (!ask(question)) {
        finishDeclined({record});
        return;
    }
    // The list and the member table may have changed while the question was open.
    if (isRemoved(record)) {
        finish(resultOf(record, OperationResult::Removed, LW_RC_ABANDONED));
        return;
    }
    // The member table may have been read anew meanwhile; a lookup by the stored id that returns
    // another id means the lock user is gone.
    if (connection->memberById(m_member.id).id != m_member.id) {
        finish(resultOf(record, OperationResult::Gone, LW_RC_ABANDONED,
                        OperationTexts::gone(m_header)));
        return;
    }
    // When not approved, approved() has already finished the system and audited the refusal.
    if (!approved(Configurations::DualRelease, {record}, AuditAction::remoteRelease))
        return;
    // send() takes the slot itself, only after approval.
    finish(send(record, m_member, AuditAction::remoteRelease, m_header));
}

void ReleaseOperation::releaseAllLockUsers() {
    theLwConnection *record = m_systems.constFirst();
    LockwardenConnection *connection = record->connection;
    const QString serverName = connection->status()->serverName();
    const OperationMessage question{
        serverName,
        QCoreApplication::translate("RemoteRelease",
                                    "Sollen alle Schlossbenutzer mit Fernfreigabe-Recht für das "
                                    "Schloss '%1' einmalig freigeschaltet werden?")
            .arg(serverName),
        OperationMessage::Question, OperationMessage::YesNo};
    if (!ask(question)) {
        finishDeclined({record});
        return;
    }
    // Ends the system as Cancelled, Removed or Skipped when the operation stops, the system left
    // the list or it is offline.
    if (finishedUnreachable(record))
        return;
    if (!approved(Configurations::DualRelease, {record}, AuditAction::remoteRelease))
        return;
    LwTcpApi *api = connection->api();
    // One slot, waited for up to 60 s, is held for every member of this system, so the table read
    // below stays as it is until the last release.
    const CommandSlot slot(api, releaseSlotSeconds);
    if (!slot) {
        finish(slot.code() == LW_RC_BUSY
                   ? resultOf(record, OperationResult::Busy, LW_RC_BUSY,
                              OperationTexts::busy(connection))
                   : resultOf(record, OperationResult::Cancelled, slot.code()));
        return;
    }
    started(record);
    // The table as it is now that the slot is held: no poll rewrites it before the end.
    QList<LockMember> members;
    // Only active members with a lock user number above 0 and the remote-release right in the lock
    // list are released.
    for (const LockMember &member : api->memberList()) {
        if (member.active && member.lockUser > 0 &&
            connection->memberInLockList(member.id, LW_RIGHT_REMOTE_RELEASE, 0))
            members.append(member);
    }
    // When nobody qualifies, the system is reported once as Skipped, with the reason as its
    // notice.
    if (members.isEmpty()) {
        finish(resultOf(record, OperationResult::Skipped, LW_RC_ABANDONED,
                        {serverName,
                         QCoreApplication::translate(
                             "RemoteRelease",
                             "Auf dem Schloss hat kein Schlossbenutzer das Fernfreigabe-Recht."),
                         OperationMessage::Error, OperationMessage::Cancel}));
        return;
    }
    for (const LockMember &member : std::as_const(members)) {
        // Each member gets a result of its own for the same system, and data carries its lock user
        // number so the results can be told apart. A stop passes LW_RC_ABANDONED, so sendHeld()
        // audits but sends nothing and reports Cancelled.
        OperationResult result =
            isRemoved(record)
                ? resultOf(record, OperationResult::Removed, LW_RC_ABANDONED)
                : sendHeld(record, member, stopping() ? LW_RC_ABANDONED : 0,
                           AuditAction::remoteRelease,
                           OperationTexts::personHeader(member.lastName, member.firstName));
        // Only what went wrong is told; the results show the rest.
        if (result.succeeded())
            result.notice = {};
        result.data = member.lockUser;
        finish(result);
    }
}

void ReleaseOperation::releaseEverywhere() {
    int offline = 0;
    // Offline systems are counted only to choose the question's wording; they are ended later, in
    // the loop below.
    for (const theLwConnection *record : std::as_const(m_systems))
        offline += record->connection->status()->ready() ? 0 : 1;
    const QString text =
        offline != 0 ? QCoreApplication::translate(
                           "RemoteRelease",
                           "Achtung: Nicht alle Schlösser sind Online. Miterbeiter bei den übrigen "
                           "trotzdem freischalten?")
                     : QCoreApplication::translate(
                           "RemoteRelease",
                           "Soll der Schlossbenutzer fuer alle gelisteten Schlösser einmalig "
                           "freigeschaltet werden?");
    // A no ends every system of the list as declined.
    if (!ask({m_header, text, OperationMessage::Question, OperationMessage::YesNo})) {
        finishDeclined(m_systems);
        return;
    }
    // Under dual control the second person is proven at every system that will be sent to.
    QList<theLwConnection *> reachable;
    // Only systems still listed and online are put to the approver; on refusal approved() finishes
    // those, and the loop below ends the rest.
    for (theLwConnection *record : std::as_const(m_systems)) {
        if (!isRemoved(record) && record->connection->status()->ready())
            reachable.append(record);
    }
    if (!approved(Configurations::DualRelease, reachable, AuditAction::remoteReleaseAll)) {
        for (theLwConnection *record : std::as_const(m_systems)) {
            if (!reachable.contains(record))
                finishedUnreachable(record);
        }
        return;
    }
    for (theLwConnection *record : std::as_const(m_systems)) {
        LockwardenConnection *connection = record->connection;
        // Checked again at each turn, since a system may go offline or leave the list while
        // earlier ones are sent to.
        if (finishedUnreachable(record))
            continue;
        const QString serverName = connection->status()->serverName();
        // The person as this lock system knows it: its own database id and lock user number.
        const LockMember member = connection->api()->memberByPersNumber(m_persNumber);
        // An id of 0 means the person is not on this system, so it is audited as unknown and
        // skipped without taking a slot.
        if (member.id == 0) {
            AuditRecorder::record(AuditRecorder::onSystem(AuditAction::remoteReleaseAll, connection)
                                      .withPerson(m_persNumber, 0)
                                      .withOutcome(AuditAction::unknownPerson));
            finish(
                resultOf(record, OperationResult::Skipped, LW_RC_ABANDONED,
                         {serverName,
                          QCoreApplication::translate(
                              "RemoteRelease", "Auf dem Schloss existiert der Mitarbeiter nicht."),
                          OperationMessage::Error, OperationMessage::Cancel}));
            continue;
        }
        // Without the remote-release right the person is audited and skipped, again before any
        // slot is taken.
        if (!connection->memberInLockList(member.id, LW_RIGHT_REMOTE_RELEASE, 0)) {
            AuditRecorder::record(AuditRecorder::onSystem(AuditAction::remoteReleaseAll, connection)
                                      .withPerson(m_persNumber, member.lockUser)
                                      .withOutcome(AuditAction::noRight));
            finish(resultOf(record, OperationResult::Skipped, LW_RC_ABANDONED,
                            {serverName,
                             QCoreApplication::translate(
                                 "RemoteRelease",
                                 "Auf dem Schloss hat der Mitarbeiter kein Fernreigabe Recht."),
                             OperationMessage::Error, OperationMessage::Cancel}));
            continue;
        }
        OperationResult result = send(record, member, AuditAction::remoteReleaseAll, m_header);
        // Across the fleet only what went wrong is told; the results show the rest.
        if (result.succeeded())
            result.notice = {};
        finish(result);
    }
}

// Takes the system's slot for up to 60 s and holds it through sendHeld() until send() returns;
// started() is signalled only when the slot was taken.
OperationResult ReleaseOperation::send(theLwConnection *record, const LockMember &member,
                                       const char *action, const QString &header) {
    const CommandSlot slot(record->connection->api(), releaseSlotSeconds);
    if (slot)
        started(record);
    return sendHeld(record, member, slot.code(), action, header);
}

OperationResult ReleaseOperation::sendHeld(theLwConnection *record, const LockMember &member,
                                           int code, const char *action, const QString &header) {
    LockwardenConnection *connection = record->connection;
    // A code of 0 means the slot is held and the release is sent; any other code is the slot's
    // failure and is passed on without sending.
    if (code == 0)
        code = connection->api()->shortAdmission(member);
    // Every attempt is audited with its code, including those never sent.
    AuditRecorder::record(AuditRecorder::onSystem(action, connection)
                              .withPerson(member.persNumber, member.lockUser)
                              .withCode(code));
    // The code is mapped in this order: stopping or LW_RC_ABANDONED gives Cancelled, LW_RC_BUSY
    // gives Busy with the busy notice, any code but Released gives Failed with failureText(), and
    // Released gives Done with a success notice.
    if (stopping() || code == LW_RC_ABANDONED)
        return resultOf(record, OperationResult::Cancelled, code);
    if (code == LW_RC_BUSY)
        return resultOf(record, OperationResult::Busy, code, OperationTexts::busy(connection));
    if (code != Released)
        return resultOf(
            record, OperationResult::Failed, code,
            {header, failureText(code), OperationMessage::Error, OperationMessage::Cancel});
    return resultOf(record, OperationResult::Done, code,
                    {header,
                     QCoreApplication::translate(
                         "RemoteRelease", "Der Mitarbeiter wurde erfolgreich freigeschaltet"),
                     OperationMessage::Time, OperationMessage::Ok});
}
