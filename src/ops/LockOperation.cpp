/*
 * Base of the lock operations. execute() runs run(), with a preset approver's audit scope when one
 * is set, and then emits finished(). ask() and approved() post their question to this object's
 * thread as a queued call and block the running thread on a Wait until an answer, a cancel or the
 * scaled questionLimitSeconds. Results pass through finish(), which stores them under m_mutex and
 * signals each one; resultOf() builds them.
 */
#include "LockOperation.h"

#include "ApprovalCheck.h"
#include "OperationQuestions.h"
#include "api/LwLockStatus.h"
#include "api/LwTcpApi.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "settings/SecretString.h"
#include "util/Utils.h"
#include "util/Wait.h"

#include <QCoreApplication>

// Owned jointly by ask() and its queued call, so an answer given after ask() returned still writes
// into live memory.
struct LockOperation::Pending {
    Wait wait;
    std::atomic<int> answer{-1}; // -1 open, 0 no, 1 yes
};

LockOperation::LockOperation(OperationQuestions *questions) : m_questions(questions) {
    // The signals cross from the worker thread to this object's thread.
    static const bool registered = [] {
        qRegisterMetaType<theLwConnection *>();
        qRegisterMetaType<OperationResult>();
        return true;
    }();
    Q_UNUSED(registered);
}

LockOperation::~LockOperation() = default;

void LockOperation::cancel() {
    // Set before the wait is notified, so the woken predicate already sees it.
    m_cancelled = true;
    std::shared_ptr<Pending> pending;
    {
        std::lock_guard locker(m_mutex);
        // Copied under the mutex and notified outside it, while ask() may reset m_pending at the
        // same time.
        pending = m_pending;
    }
    if (pending)
        pending->wait.notify();
}

QList<OperationResult> LockOperation::results() const {
    std::lock_guard locker(m_mutex);
    return m_results;
}

void LockOperation::execute() {
    // The scope covers the whole run unless approved() replaces it with the approver who was just
    // checked.
    if (m_presetApprover != 0)
        m_approverScope = std::make_unique<AuditLog::ApproverScope>(m_presetApprover);
    // An operation stopped before it began skips run() but still emits finished().
    if (!stopping())
        run();
    m_approverScope.reset();
    emit finished();
}

bool LockOperation::approved(Configurations::DualControlAction action,
                             const QList<theLwConnection *> &systems, const char *auditAction) {
    // Actions without dual control pass without a question or an audit entry.
    if (!Configurations::instance().dualControl(action))
        return true;
    // Asked on this object's thread as every question is; the answer is dropped when the
    // operation stopped waiting for it meanwhile.
    struct Answer {
        Wait wait;
        std::atomic<bool> given{false};
        std::optional<ApproverLogin> login;
    };
    auto answer = std::make_shared<Answer>();
    OperationQuestions *questions = m_questions;
    const OperationMessage request{
        QCoreApplication::translate("LockOperation", "Zweite Person"),
        QCoreApplication::translate(
            "LockOperation", "Diese Aktion verlangt eine zweite Person (Vier-Augen-Prinzip)."),
        OperationMessage::Question, OperationMessage::OkCancel};
    // Without questions or when stopping, nothing is asked, login stays empty and the action ends
    // as declined.
    if (questions && !stopping()) {
        QMetaObject::invokeMethod(
            this,
            [questions, request, answer] {
                // When quitting, the approver is not asked, but given is still set so the waiting
                // thread wakes.
                if (!Wait::quitting())
                    answer->login = questions->askApprover(request);
                answer->given = true;
                answer->wait.notify();
            },
            Qt::QueuedConnection);
        answer->wait.until(QDeadlineTimer(Utils::scaledMs(qint64(questionLimitSeconds) * 1000)),
                           [&] { return answer->given.load() || m_cancelled.load(); });
    }
    std::optional<ApproverLogin> login;
    // Only an answer given by now counts.
    if (answer->given.load())
        login = std::move(answer->login);
    if (!login || stopping()) {
        // The password is wiped on the refusal path as well.
        if (login)
            SecretString::wipe(login->password);
        // Approver 0 with no result records the approval as cancelled.
        ApprovalCheck::record(auditAction, int(systems.size()), 0, nullptr);
        finishDeclined(systems);
        return false;
    }
    // The list may have changed while the question was open: removed systems are not asked.
    QList<theLwConnection *> present;
    for (theLwConnection *record : systems) {
        if (!isRemoved(record))
            present.append(record);
    }
    // Only systems still present are checked; removed ones still get a declined result below when
    // approval fails.
    const ApprovalCheck::Result check =
        ApprovalCheck::check(present, login->userNumber, login->password);
    SecretString::wipe(login->password);
    ApprovalCheck::record(auditAction, int(present.size()), login->userNumber, &check);
    if (check.approved && !stopping()) {
        // Audit entries carry this approver until execute() resets the scope.
        m_approverScope = std::make_unique<AuditLog::ApproverScope>(login->userNumber);
        return true;
    }
    // Each system of the original list is finished. Its notice is the whole refusal text unless
    // that system has its own verdict other than Approved; then it reads "name: verdict text".
    for (theLwConnection *record : systems) {
        OperationMessage notice{request.header, check.message(), OperationMessage::Alert,
                                OperationMessage::Ok};
        for (const ApprovalCheck::SystemVerdict &verdict : check.systems) {
            if (verdict.record == record && verdict.verdict != ApprovalCheck::Approved)
                notice.text = QStringLiteral("%1: %2").arg(
                    verdict.name, ApprovalCheck::verdictText(verdict.verdict));
        }
        finish(resultOf(record, stopping() ? OperationResult::Cancelled : OperationResult::Declined,
                        LW_RC_ABANDONED, notice));
    }
    return false;
}

bool LockOperation::ask(const OperationMessage &question) {
    // Without questions, or once stopping, the answer is no.
    if (stopping() || !m_questions)
        return false;
    auto pending = std::make_shared<Pending>();
    {
        std::lock_guard locker(m_mutex);
        // Published so cancel() can wake this wait.
        m_pending = pending;
    }
    // The question is answered on this object's thread; the answer is dropped when the
    // operation stopped waiting for it meanwhile.
    OperationQuestions *questions = m_questions;
    QMetaObject::invokeMethod(
        this,
        [questions, question, pending] {
            // When quitting, the question is not shown and the answer is no.
            const bool yes = !Wait::quitting() && questions->ask(question);
            pending->answer = yes ? 1 : 0;
            pending->wait.notify();
        },
        Qt::QueuedConnection);
    pending->wait.until(QDeadlineTimer(Utils::scaledMs(qint64(questionLimitSeconds) * 1000)),
                        [&] { return pending->answer.load() >= 0 || m_cancelled.load(); });
    {
        std::lock_guard locker(m_mutex);
        // Cleared so a later cancel() has no stale wait to notify.
        m_pending.reset();
    }
    // A yes that arrives after stopping began still counts as no.
    return pending->answer.load() == 1 && !stopping();
}

void LockOperation::started(theLwConnection *record) {
    emit systemStarted(record);
}

void LockOperation::finish(const OperationResult &result) {
    {
        std::lock_guard locker(m_mutex);
        // Stored before the signal, so results() already holds it when receivers react.
        m_results.append(result);
    }
    emit systemFinished(result);
}

bool LockOperation::stopping() const {
    return m_cancelled.load() || Wait::quitting();
}

// A retired client marks a system taken off the list.
bool LockOperation::isRemoved(const theLwConnection *record) {
    return record->connection->api()->isRetired();
}

// Returns true when it finished the system. Cancelled is checked before Removed, and Removed
// before Skipped for a system that is not ready.
bool LockOperation::finishedUnreachable(theLwConnection *record) {
    if (stopping())
        finish(resultOf(record, OperationResult::Cancelled, LW_RC_ABANDONED));
    else if (isRemoved(record))
        finish(resultOf(record, OperationResult::Removed, LW_RC_ABANDONED));
    else if (!record->connection->status()->ready())
        finish(resultOf(record, OperationResult::Skipped, LW_RC_ABANDONED));
    else
        return false;
    return true;
}

void LockOperation::finishDeclined(const QList<theLwConnection *> &systems) {
    // Decided once, so every system of the list gets the same outcome.
    const OperationResult::Outcome outcome =
        stopping() ? OperationResult::Cancelled : OperationResult::Declined;
    for (theLwConnection *record : systems)
        finish(resultOf(record, outcome, LW_RC_ABANDONED));
}

OperationResult LockOperation::resultOf(theLwConnection *record, OperationResult::Outcome outcome,
                                        int code, const OperationMessage &notice) {
    OperationResult result;
    result.system = record;
    result.outcome = outcome;
    result.code = code;
    result.notice = notice;
    return result;
}
