/*
 * Works out which lock systems are due for review: due() takes each system's latest finished local
 * day and compares dueDate() of it with today, and notice() turns the list into one message.
 */
#include "ReviewSchedule.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

QDate ReviewSchedule::dueDate(const QDate &lastReview, int intervalMonths) {
    // An interval below 1 counts as one month; QDate::addMonths moves a day that the target month
    // lacks back to that month's last day, e.g. the 31st plus 6 months can become the 30th.
    return lastReview.addMonths(std::max(1, intervalMonths));
}

QList<ReviewSchedule::Due> ReviewSchedule::due(const QStringList &systems,
                                               const QList<ReviewStore::FinishedReview> &reviews,
                                               const QDate &today, int intervalMonths) {
    QHash<QString, QDate> last;
    for (const ReviewStore::FinishedReview &review : reviews) {
        const QDate day = review.finished.toLocalTime().date();
        for (const QString &system : review.systems) {
            // operator[] inserts an invalid date for a system seen first, which the isValid check
            // then replaces.
            QDate &seen = last[system];
            if (!seen.isValid() || seen < day)
                seen = day;
        }
    }
    QList<Due> result;
    for (const QString &system : systems) {
        const QDate reviewed = last.value(system);
        if (!reviewed.isValid()) {
            // Both dates stay invalid, which notice() reads as never reviewed.
            result.append({system, QDate(), QDate()});
            continue;
        }
        const QDate since = dueDate(reviewed, intervalMonths);
        // Due on the due day itself: a system reviewed on the 15th with interval 6 is listed from
        // the 15th six months later onward.
        if (since <= today)
            result.append({system, reviewed, since});
    }
    return result;
}

QString ReviewSchedule::notice(const QList<Due> &due) {
    if (due.isEmpty())
        return QString();
    // One never-reviewed system switches the message to the "never" wording, so the earliest date
    // is not shown then.
    const bool never =
        std::any_of(due.begin(), due.end(), [](const Due &d) { return !d.dueSince.isValid(); });
    QDate earliest;
    for (const Due &d : due) {
        if (d.dueSince.isValid() && (!earliest.isValid() || d.dueSince < earliest))
            earliest = d.dueSince;
    }
    const int count = int(due.size());
    if (never)
        return tr("Berechtigungsprüfung fällig: %n Schloss/Schlösser, noch nie geprüft", nullptr,
                  count);
    return tr("Berechtigungsprüfung fällig: %n Schloss/Schlösser, seit %1", nullptr, count)
        .arg(QLocale().toString(earliest, QLocale::ShortFormat));
}
