#pragma once

#include "Review.h"
#include "export/InfoTable.h"

#include <QCoreApplication>
#include <QString>

// The evidence of an access review for auditors, as one table for the export's writers (PDF,
// HTML, CSV): the review, its scope, the reviewer (the console's user number and the operating
// system's user), start and end, the counts, every decision with its comment and, for a
// revocation, what the box did, and the audit trail's last hash when the review ended.
class ReviewEvidence {
    Q_DECLARE_TR_FUNCTIONS(ReviewEvidence)
public:
    // The review (who, when, scope, counts, the trail's hash), then the decisions.
    static QList<InfoTable> tables(const Review &review);
    static QString title(const Review &review);
    // The decisions' column titles.
    static QList<InfoCell> header();
};
