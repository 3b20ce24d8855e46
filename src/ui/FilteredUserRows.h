#pragma once

#include <QBitArray>
#include <QList>

class QTreeWidgetItem;

// The lock user rows of one "Benutzer" row while search shows only some of them. Rows that do
// not match are taken out of the tree rather than hidden: the tree view keeps a persistent
// index for every hidden row, and with hundreds of thousands of them each layout of the tree
// takes seconds. Taken rows are kept here (not deleted) in their order, and go back in when
// the search ends. Rows still in the tree belong to the tree; rows taken out belong to this
// object and are deleted with it.
class FilteredUserRows {
public:
    // Adopts the rows `group` holds now, all of them shown.
    explicit FilteredUserRows(QTreeWidgetItem *group);
    ~FilteredUserRows();
    FilteredUserRows(const FilteredUserRows &) = delete;
    FilteredUserRows &operator=(const FilteredUserRows &) = delete;

    QTreeWidgetItem *group() const { return m_group; }
    // Every row, in the group's order, shown or not.
    const QList<QTreeWidgetItem *> &rows() const { return m_rows; }
    // False when the group's rows are no longer the ones shown here (changed by someone else).
    bool isCurrent() const;
    // Puts exactly the rows whose bit is set into the group, in their order. The current and
    // the selected rows stay current and selected when they stay in the tree.
    void show(const QBitArray &shown);
    void showAll();
    // For a group whose rows changed by other means: the rows taken out are added back at its
    // end, untouched rows stay where they are.
    void giveBack();

private:
    QTreeWidgetItem *m_group;
    QList<QTreeWidgetItem *> m_rows;
    QBitArray m_inTree;
};
