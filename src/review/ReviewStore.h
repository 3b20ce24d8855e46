#pragma once

#include "Review.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where access reviews are kept: one folder per review under AppDataLocation/reviews, with
// review.json (who, when, the scope, and once it ended: when and the trail's last hash) and
// one file per lock system of the scope with its rows and decisions, so that a decision
// rewrites only its system's file. Every file is JSON and replaced atomically (written beside,
// synced, renamed over). One review is open at a time: the one whose header has not ended.
class ReviewStore {
    Q_DECLARE_TR_FUNCTIONS(ReviewStore)
public:
    // A store in `directory`; empty: the console's data location.
    explicit ReviewStore(const QString &directory = QString());
    static QString defaultDirectory();
    QString directory() const { return m_directory; }

    struct Loaded {
        std::optional<Review> review; // the open review, if there is one and it could be read
        QString error;                // why it could not be read
        QString copy;                 // where the damaged review was put aside
    };
    // The open review. A damaged one is moved aside (its files kept as they were) with a
    // message naming the file and what is wrong, so that a new review can begin.
    Loaded loadOpen() const;
    // Every file of `review`.
    bool save(const Review &review, QString *error = nullptr) const;
    bool saveHeader(const Review &review, QString *error = nullptr) const;
    bool saveSystem(const Review &review, int system, QString *error = nullptr) const;

    struct FinishedReview {
        QString id;
        QDateTime finished;
        QStringList systems; // "host:port" of every system whose lock users were reviewed
    };
    // The ended reviews, oldest first; folders that cannot be read are left out.
    QList<FinishedReview> finishedReviews() const;

    // One review's files, read back; a message naming the file and the fault otherwise.
    struct Read {
        std::optional<Review> review;
        QString error;
    };
    Read read(const QString &id) const;

private:
    QString folderOf(const QString &id) const;
    static QString systemFile(int system);

    QString m_directory;
};
