#pragma once

#include "OperationMessage.h"
#include "OperationResult.h"
#include "audit/AuditLog.h"
#include "settings/Configurations.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <memory>
#include <mutex>

class OperationQuestions;
struct theLwConnection;

// A lock command as an object: started by OperationRunner, it runs its steps on a worker thread
// of its own, where waiting for a lock system's answers holds up nothing else, and ends with a
// result per lock system. It lives on the thread that made it (the GUI thread in the console),
// where its signals arrive and its questions are answered.
//
// A subclass implements run(): it takes each system's operation slot for as long as it acts on
// it, asks its questions through ask(), checks stopping() between steps, re-checks what it acts
// on after each question and each blocking call (a system removed meanwhile, a lock user gone
// from the table), writes its audit entries and reports each system's result with finish().
class LockOperation : public QObject {
    Q_OBJECT
public:
    // The longest a question may stay unanswered; an unanswered one counts as no.
    static constexpr int questionLimitSeconds = 600;

    // `questions` answers on this object's thread and must outlive the operation; null answers
    // every question with no.
    explicit LockOperation(OperationQuestions *questions);
    ~LockOperation() override;

    // Ends the run at its next step: a question waiting for its answer ends at once, a request
    // under way is waited for (at most its time-out). Any thread.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }

    // The second person who approved this action before it was started (the window or the
    // command line asked): every audit entry of its run names them. Call before start.
    void setApprover(qint64 approver) { m_presetApprover = approver; }

    // The results reported so far, in the order they came.
    QList<OperationResult> results() const;

    // The worker's part, called by OperationRunner: run(), then finished().
    void execute();

Q_SIGNALS:
    // The operation begins to act on `record` (it holds the system's slot now).
    void systemStarted(theLwConnection *record);
    // The operation is done with one system.
    void systemFinished(const OperationResult &result);
    // The operation ended; every result is reported.
    void finished();

protected:
    virtual void run() = 0;

    // Asks `question` on this object's thread and waits for the answer: false when it is no,
    // when nobody answered in time, and when the operation is cancelled or the console quits.
    bool ask(const OperationMessage &question);
    void started(theLwConnection *record);
    void finish(const OperationResult &result);
    // Cancelled, or the console quits: nothing more is sent.
    bool stopping() const;
    // Whether `record`'s lock system has left the list (it sends nothing any more).
    static bool isRemoved(const theLwConnection *record);
    // Ends `record` at once when nothing may be sent to it: the operation stops (Cancelled),
    // the system left the list (Removed) or is not online (Skipped). True when it did.
    bool finishedUnreachable(theLwConnection *record);
    // Ends every system of `systems` after a question was answered no (or the operation
    // stopped while it was open).
    void finishDeclined(const QList<theLwConnection *> &systems);
    // For an action under dual control, after the administrator's own confirmation and before
    // anything is sent: asks for the second person and has every system of `systems` that is
    // still in the list prove them (ApprovalCheck). True when approved, and at once when
    // `action` is not under dual control. From then on every audit entry of this run names the
    // approver. When not approved, every system of `systems` is finished with the reason, the
    // refusal is an audit entry of its own, and false is returned: nothing may be sent.
    bool approved(Configurations::DualControlAction action, const QList<theLwConnection *> &systems,
                  const char *auditAction);
    // A result for `record` with `outcome`, `code` and an optional notice.
    static OperationResult resultOf(theLwConnection *record, OperationResult::Outcome outcome,
                                    int code, const OperationMessage &notice = {});

private:
    OperationQuestions *m_questions;
    std::atomic<bool> m_cancelled{false};
    // The question waiting for its answer, if any: shared with the call that asks it, which
    // may still run after the operation gave up waiting.
    struct Pending;
    mutable std::mutex m_mutex;
    QList<OperationResult> m_results;
    std::shared_ptr<Pending> m_pending;
    // The approver of this run, named in its audit entries (worker thread only).
    std::unique_ptr<AuditLog::ApproverScope> m_approverScope;
    qint64 m_presetApprover = 0;
};
