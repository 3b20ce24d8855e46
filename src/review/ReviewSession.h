#pragma once

#include "Review.h"
#include "ReviewSaver.h"
#include "ReviewStore.h"

#include <QFutureWatcher>
#include <QObject>

#include <memory>
#include <optional>

// The one open access review of the console: begun or resumed from the store, kept saved
// after every decision, kept in step with what the boxes hold, and ended with its
// revocations' results. Its start, each batch of decisions and its end are audit entries.
// Reading a saved review and building a new one run on the thread pool (a fleet's review holds
// hundreds of thousands of rows); everything else runs on the thread that owns the session.
class ReviewSession : public QObject {
    Q_OBJECT
public:
    explicit ReviewSession(ReviewStore store = ReviewStore(), QObject *parent = nullptr);
    ~ReviewSession() override;

    // Reads the open review, if any; ready() follows (loadFailed() first for a damaged one).
    void resume(const QList<DesiredStatePlan::System> &systems);
    // Begins a review of `systems` (those read, with their lock users); ready() follows.
    void begin(const QList<DesiredStatePlan::System> &systems, qint64 reviewer,
               const QString &osUser);
    bool isLoading() const { return m_loading != nullptr; }

    // The review, once ready (null before, or when there is none).
    const Review *review() const { return m_review ? &*m_review : nullptr; }

    struct Refused {
        Review::RowRef row;
        QString reason;
    };
    // Gives `decision` to every row of `rows` that may have it, saves their systems and writes
    // one audit entry for the batch; returns the rows refused and why.
    QList<Refused> decide(const QList<Review::RowRef> &rows, ReviewRow::Decision decision,
                          const std::array<QList<int>, 3> &revoked, const QString &comment);
    // Follows system `hostPort`'s member table as read now (see Review::refresh).
    void refresh(const QString &hostPort, const QList<LockMember> &members);
    // The same for every system; returns the rows that changed or joined.
    QList<Review::RowRef> refreshAll(const QList<DesiredStatePlan::System> &systems);

    QList<DesiredStatePlan::SystemPlan>
    revocationPlan(const QList<DesiredStatePlan::System> &systems) const;
    // A revocation's outcome on the box, for the row of `memberId` on `hostPort`.
    void setResult(const QString &hostPort, int memberId, const QString &result);
    // Ends the review: the audit entry, then the trail's last hash (which is that entry's),
    // and every file saved. False when it is not complete.
    bool finish();
    // Writes what is waiting to be saved now (before the window closes).
    bool flush();

    ReviewSaver &saver() { return m_saver; }
    static QString osUser();

Q_SIGNALS:
    // The review was read or begun (null review: none is open).
    void ready();
    // A saved review could not be read; `copy` is where it was put aside.
    void loadFailed(const QString &error, const QString &copy);
    void rowsChanged(const QList<Review::RowRef> &rows);
    void saveFailed(const QString &error);

private:
    struct Loaded {
        std::optional<Review> review;
        QList<Review::RowRef> changed;
        QString error;
        QString copy;
        bool begun = false;
    };
    void run(std::function<Loaded()> load);
    void loaded();

    ReviewStore m_store;
    ReviewSaver m_saver;
    std::optional<Review> m_review;
    std::unique_ptr<QFutureWatcher<Loaded>> m_loading;
};
