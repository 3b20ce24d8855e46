#pragma once

#include "Review.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

#include <vector>

// The rows of an access review for a table view: system, personnel number, name, lock user
// number, rights per lock in words, decision, comment and result, the texts made when a row
// is painted. Filters by system, by person (name or personnel number) and by state (open,
// decided, changed since the start) pick the rows shown.
class ReviewTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column : int {
        System = 0,
        PersNumber,
        Name,
        LockUser,
        Rights1,
        Rights2,
        Rights3,
        Decision,
        Comment,
        Result,
        ColumnCount
    };
    enum StateFilter : int { AllRows = 0, OpenRows, DecidedRows, ChangedRows };

    explicit ReviewTableModel(QObject *parent = nullptr);

    // The review to show (it must outlive its use here), or null.
    void setReview(const Review *review);
    void setFilter(const QString &system, const QString &person, StateFilter state);
    // The rows of the review changed (decided, refreshed, added): shown anew, and the filter
    // applied again when rows were added.
    void rowsChanged(const QList<Review::RowRef> &rows);

    Review::RowRef refAt(int row) const;
    // The table row showing `ref`, or -1 when it is filtered out.
    int rowOf(Review::RowRef ref) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The decision column's text: "geändert seit Beginn" for a changed row still open.
    static QString decisionText(const ReviewRow &row);

private:
    bool shown(const ReviewRow &row) const;
    void rebuild();

    const Review *m_review = nullptr;
    QString m_system;
    QString m_person;
    StateFilter m_state = AllRows;
    std::vector<Review::RowRef> m_rows;
    qsizetype m_total = 0;
};
