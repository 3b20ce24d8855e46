/*
 * Holds the console's one review and routes each change through it. run() builds or reads a Review
 * on the thread pool, and loaded() takes the result back on the owning thread, hands it to the
 * saver and emits ready(). decide, refresh, refreshAll and setResult change the review, have the
 * saver write only the systems they touched and emit rowsChanged. A start, each batch of decisions
 * and the finish are audit entries; finish also stores the audit trail's last hash when the trail
 * verifies. Saver failures are passed on as saveFailed.
 */
#include "ReviewSession.h"

#include "audit/AuditAction.h"
#include "audit/AuditLog.h"
#include "audit/AuditRecorder.h"
#include "audit/AuditVerifier.h"

#include <QDir>
#include <QtConcurrent>

#include <utility>

ReviewSession::ReviewSession(ReviewStore store, QObject *parent)
    : QObject(parent), m_store(store), m_saver(std::move(store)) {
    connect(&m_saver, &ReviewSaver::failed, this, &ReviewSession::saveFailed);
}

// A load still running holds copies only; its result is dropped with the watcher.
ReviewSession::~ReviewSession() = default;

QString ReviewSession::osUser() {
    return AuditLog::instance().osUser();
}

void ReviewSession::run(std::function<Loaded()> load) {
    // One load at a time: a begin or resume during a load is ignored without any signal.
    if (m_loading)
        return;
    // The saver lets go of the old review before it is destroyed, so no slice still queued writes
    // a review that is gone.
    m_saver.setReview(nullptr);
    m_review.reset();
    m_loading = std::make_unique<QFutureWatcher<Loaded>>();
    connect(m_loading.get(), &QFutureWatcher<Loaded>::finished, this, &ReviewSession::loaded);
    m_loading->setFuture(QtConcurrent::run(std::move(load)));
}

void ReviewSession::resume(const QList<DesiredStatePlan::System> &systems) {
    // A copy for the worker, which runs off the owning thread and must not touch the session's
    // members.
    const ReviewStore store = m_store;
    run([store, systems] {
        Loaded result;
        ReviewStore::Loaded open = store.loadOpen();
        result.error = open.error;
        result.copy = open.copy;
        if (open.review) {
            // The rows that changed on the boxes since the last save; loaded() writes their
            // systems.
            result.changed = open.review->refresh(systems);
            result.review = std::move(open.review);
        }
        return result;
    });
}

void ReviewSession::begin(const QList<DesiredStatePlan::System> &systems, qint64 reviewer,
                          const QString &osUser) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QString id = Review::idFor(now);
    // Two reviews begun within a second keep their own folders.
    for (int n = 2; QDir(m_store.directory() + QLatin1Char('/') + id).exists(); ++n)
        id = Review::idFor(now) + QStringLiteral("-%1").arg(n);
    // Everything is captured by value; the folder for `id` is first made when the saver writes the
    // header after loaded().
    run([id, systems, reviewer, osUser, now] {
        Loaded result;
        result.review = Review::start(id, systems, reviewer, osUser, now);
        // Marks a fresh review, so loaded() records the start entry and writes every file.
        result.begun = true;
        return result;
    });
}

void ReviewSession::loaded() {
    // The watcher is still emitting: it goes once control is back in the event loop.
    QFutureWatcher<Loaded> *watcher = m_loading.release();
    watcher->deleteLater();
    // The released watcher is still a live object until deleteLater runs in the event loop, so
    // reading its result here is valid.
    Loaded result = watcher->result();
    // An error and a review are read independently; loadFailed() comes first, and ready() follows
    // in every case.
    if (!result.error.isEmpty())
        emit loadFailed(result.error, result.copy);
    m_review = std::move(result.review);
    // Points into the optional; it stays valid until run() clears the saver and resets m_review.
    m_saver.setReview(m_review ? &*m_review : nullptr);
    if (m_review && result.begun) {
        const Review::Counts counts = m_review->counts();
        int read = 0;
        for (const ReviewSystem &system : m_review->systems())
            read += system.read ? 1 : 0;
        AuditRecorder::record(AuditEntry::of(AuditAction::reviewStart)
                                  .withDetail(QStringLiteral("review=%1 systems=%2 read=%3 rows=%4")
                                                  .arg(m_review->id())
                                                  .arg(m_review->systems().size())
                                                  .arg(read)
                                                  .arg(counts.total)));
        // The header is written now and the systems in slices, so ready() is emitted before those
        // writes finish.
        m_saver.saveAll();
    } else if (m_review) {
        // A resumed review writes only the systems whose rows changed while it was refreshed.
        m_saver.saveSystemsOf(result.changed);
    }
    emit ready();
}

QList<ReviewSession::Refused> ReviewSession::decide(const QList<Review::RowRef> &rows,
                                                    ReviewRow::Decision decision,
                                                    const std::array<QList<int>, 3> &revoked,
                                                    const QString &comment) {
    QList<Refused> refused;
    if (!m_review)
        return refused;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<Review::RowRef> decided;
    // Each row is decided on its own; a refused row does not stop the others.
    for (const Review::RowRef &ref : rows) {
        if (!m_review->decide(ref, decision, revoked, comment, now)) {
            refused.append({ref, m_review->refusal(ref, decision, revoked)});
            continue;
        }
        decided.append(ref);
    }
    // With nothing decided there is no save, no audit entry and no rowsChanged.
    if (decided.isEmpty())
        return refused;
    m_saver.saveSystemsOf(decided);
    QStringList who;
    for (const Review::RowRef &ref :
         std::as_const(decided).first(std::min<qsizetype>(decided.size(), 20))) {
        const ReviewRow &row = m_review->row(ref);
        who.append(QStringLiteral("%1#%2")
                       .arg(m_review->system(ref.system).hostPort)
                       .arg(row.member.lockUser));
    }
    QString detail = QStringLiteral("review=%1 decision=%2 rows=%3 lockUsers=%4")
                         .arg(m_review->id(), Review::decisionKey(decision))
                         .arg(decided.size())
                         .arg(who.join(QLatin1Char(',')));
    if (decided.size() > who.size())
        detail += QStringLiteral(",…");
    if (decision == ReviewRow::RevokeRights)
        detail += QStringLiteral(" rights=\"%1\"").arg(Review::rightsPairs(revoked));
    AuditRecorder::record(AuditEntry::of(AuditAction::reviewDecision).withDetail(detail));
    emit rowsChanged(decided);
    return refused;
}

void ReviewSession::refresh(const QString &hostPort, const QList<LockMember> &members) {
    if (!m_review || m_review->isFinished())
        return;
    const int system = m_review->systemIndex(hostPort);
    if (system < 0)
        return;
    // A system not read before is saved even when no row changed, so that its read flag reaches
    // the file.
    const bool wasRead = m_review->system(system).read;
    const QList<Review::RowRef> touched = m_review->refresh(system, members);
    if (touched.isEmpty() && wasRead)
        return;
    m_saver.saveSystem(system);
    emit rowsChanged(touched);
}

QList<Review::RowRef> ReviewSession::refreshAll(const QList<DesiredStatePlan::System> &systems) {
    if (!m_review || m_review->isFinished())
        return {};
    const QList<Review::RowRef> touched = m_review->refresh(systems);
    m_saver.saveSystemsOf(touched);
    // saveSystemsOf with an empty list writes nothing, so only the signal needs the check.
    if (!touched.isEmpty())
        emit rowsChanged(touched);
    return touched;
}

QList<DesiredStatePlan::SystemPlan>
ReviewSession::revocationPlan(const QList<DesiredStatePlan::System> &systems) const {
    return m_review ? m_review->revocationPlan(systems) : QList<DesiredStatePlan::SystemPlan>();
}

void ReviewSession::setResult(const QString &hostPort, int memberId, const QString &result) {
    if (!m_review)
        return;
    const Review::RowRef ref = m_review->rowOf(hostPort, memberId);
    // A negative system means no row matches that host and member.
    if (ref.system < 0)
        return;
    m_review->setResult(ref, result);
    m_saver.saveSystem(ref.system);
    emit rowsChanged({ref});
}

bool ReviewSession::finish() {
    if (!m_review || m_review->isFinished())
        return false;
    const Review::Counts counts = m_review->counts();
    // Every row must be decided first; otherwise nothing is recorded and the review stays open.
    if (counts.decided < counts.total)
        return false;
    int applied = 0;
    int revocations = 0;
    for (const ReviewSystem &system : m_review->systems()) {
        for (const ReviewRow &row : system.rows) {
            if (!row.revokes())
                continue;
            ++revocations;
            // A revocation counts as applied once setResult gave it a non-empty outcome.
            applied += row.result.isEmpty() ? 0 : 1;
        }
    }
    // Recorded before the trail is verified, so the stored hash includes this entry.
    AuditRecorder::record(AuditEntry::of(AuditAction::reviewFinish)
                              .withDetail(QStringLiteral("review=%1 rows=%2 confirmed=%3 "
                                                         "revoked=%4 revokedRights=%5 "
                                                         "results=%6/%7")
                                              .arg(m_review->id())
                                              .arg(counts.total)
                                              .arg(counts.confirmed)
                                              .arg(counts.revoked)
                                              .arg(counts.revokedRights)
                                              .arg(applied)
                                              .arg(revocations)));
    // The trail as it stands with the review's last entry: checked whole, its last hash kept.
    const AuditVerdict verdict =
        AuditVerifier::verify(AuditLog::chainFiles(AuditLog::instance().directory()));
    m_review->finish(QDateTime::currentDateTimeUtc(),
                     verdict.intact() ? verdict.lastHash : QByteArray());
    m_saver.saveAll();
    // saveAll queues every system and flush writes them now, so the finished review is on disk
    // when this returns; false when a write failed.
    return m_saver.flush();
}

bool ReviewSession::flush() {
    return m_saver.flush();
}
