/*
 * Writes a review through its store from the thread that owns it. saveAll writes the header and
 * queues every system index; a zero-interval timer then drains the queue in slices, and saveSystem
 * writes one system at once and takes it off the queue. A failure stops the timer and keeps the
 * system queued, and m_failing lets failed() fire only once until a later write succeeds.
 */
#include "ReviewSaver.h"

#include "Review.h"

#include <utility>

ReviewSaver::ReviewSaver(ReviewStore store, QObject *parent)
    : QObject(parent), m_store(std::move(store)) {
    // With interval zero the timer fires on each pass of the event loop, so each slice runs
    // between other events.
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &ReviewSaver::writeSlice);
}

void ReviewSaver::setReview(const Review *review) {
    m_review = review;
    // Queued indices belong to the previous review, so dropping them keeps another review from
    // being written with them.
    m_pending.clear();
    m_slices.stop();
}

bool ReviewSaver::fail(const QString &error) {
    m_slices.stop();
    if (!m_failing)
        emit failed(error);
    m_failing = true;
    return false;
}

bool ReviewSaver::saveHeader() {
    if (!m_review)
        return false;
    QString error;
    if (!m_store.saveHeader(*m_review, &error))
        return fail(error);
    m_failing = false;
    return true;
}

void ReviewSaver::saveAll() {
    if (!m_review || !saveHeader())
        return;
    for (int s = 0; s < m_review->systems().size(); ++s)
        m_pending.insert(s);
    m_slices.start();
}

bool ReviewSaver::saveSystem(int system) {
    if (!m_review)
        return false;
    QString error;
    if (!m_store.saveSystem(*m_review, system, &error)) {
        // Queued again so that the next slice or flush() retries this system.
        m_pending.insert(system);
        return fail(error);
    }
    m_failing = false;
    m_pending.remove(system);
    if (m_pending.isEmpty())
        m_slices.stop();
    else if (!m_slices.isActive())
        m_slices.start(); // an earlier failure left systems waiting
    return true;
}

void ReviewSaver::saveSystemsOf(const QList<Review::RowRef> &rows) {
    QSet<int> systems;
    for (const Review::RowRef &ref : rows)
        systems.insert(ref.system);
    for (const int system : std::as_const(systems))
        saveSystem(system);
}

void ReviewSaver::writeSlice() {
    QElapsedTimer clock;
    clock.start();
    while (!m_pending.isEmpty() && clock.elapsed() < sliceMs) {
        // QSet order is unspecified, so systems are written in no fixed order; saveSystem removes
        // the index, which moves the loop on.
        const int system = *m_pending.constBegin();
        // fail() has already stopped the timer, so the slice ends without saved().
        if (!saveSystem(system))
            return;
    }
    if (m_pending.isEmpty()) {
        m_slices.stop();
        emit saved();
    }
}

bool ReviewSaver::flush() {
    while (!m_pending.isEmpty()) {
        if (!saveSystem(*m_pending.constBegin()))
            return false;
    }
    m_slices.stop();
    return true;
}
