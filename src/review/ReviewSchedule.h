#pragma once

#include "ReviewStore.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// When lock systems are due for an access review: a system is due once its last finished
// review is `intervalMonths` months old (from that review's day on), and a system never
// reviewed is due from the start.
class ReviewSchedule {
    Q_DECLARE_TR_FUNCTIONS(ReviewSchedule)
public:
    static constexpr int defaultIntervalMonths = 6;

    struct Due {
        QString hostPort;
        QDate lastReview; // invalid: never reviewed
        QDate dueSince;   // invalid: never reviewed
    };
    // The day a review of a system last reviewed on `lastReview` falls due.
    static QDate dueDate(const QDate &lastReview, int intervalMonths);
    // Of `systems` ("host:port"), the ones due on `today`, in their order.
    static QList<Due> due(const QStringList &systems,
                          const QList<ReviewStore::FinishedReview> &reviews, const QDate &today,
                          int intervalMonths);
    // "Berechtigungsprüfung fällig" with since when, or empty when nothing is due.
    static QString notice(const QList<Due> &due);
};
