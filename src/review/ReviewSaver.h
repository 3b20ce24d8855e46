#pragma once

#include "Review.h"
#include "ReviewStore.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>

// Keeps a review's files up to date from the thread that owns the review: a decision's system
// is written at once; the first save of a large review (thousands of systems) is written a few
// systems per turn of the event loop, so the window never stalls on it. Writing stops at the
// first failure, which is told once; the next save tries again.
class ReviewSaver : public QObject {
    Q_OBJECT
public:
    explicit ReviewSaver(ReviewStore store, QObject *parent = nullptr);

    // The review to keep saved (it must outlive its use here), or null.
    void setReview(const Review *review);
    // The header now, and every system in slices.
    void saveAll();
    // The header now (the review ended, or its scope was read).
    bool saveHeader();
    // One system now; false when it failed (told through failed()).
    bool saveSystem(int system);
    // Each system holding one of `rows` once, now.
    void saveSystemsOf(const QList<Review::RowRef> &rows);
    // Writes every system still waiting now; true when nothing is left.
    bool flush();
    int pending() const { return int(m_pending.size()); }
    const ReviewStore &store() const { return m_store; }

    // Time one slice may take before the event loop turns again.
    static constexpr int sliceMs = 25;

Q_SIGNALS:
    void failed(const QString &error);
    // Every system is written.
    void saved();

private:
    void writeSlice();
    bool fail(const QString &error);

    ReviewStore m_store;
    const Review *m_review = nullptr;
    QSet<int> m_pending;
    QTimer m_slices;
    bool m_failing = false;
};
