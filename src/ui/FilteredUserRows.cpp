#include "FilteredUserRows.h"

#include <QSignalBlocker>
#include <QTreeWidget>

#include <optional>

FilteredUserRows::FilteredUserRows(QTreeWidgetItem *group) : m_group(group) {
    m_rows.reserve(group->childCount());
    for (int i = 0; i < group->childCount(); ++i)
        m_rows.append(group->child(i));
    m_inTree = QBitArray(int(m_rows.size()), true);
}

FilteredUserRows::~FilteredUserRows() {
    // The group may be gone (its lock system was rebuilt): only the rows held here are touched.
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (!m_inTree.testBit(int(i)))
            delete m_rows.at(i);
    }
}

bool FilteredUserRows::isCurrent() const {
    if (m_group->childCount() != m_inTree.count(true))
        return false;
    int at = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_inTree.testBit(int(i)) && m_group->child(at++) != m_rows.at(i))
            return false;
    }
    return true;
}

void FilteredUserRows::showAll() {
    show(QBitArray(int(m_rows.size()), true));
}

void FilteredUserRows::giveBack() {
    QList<QTreeWidgetItem *> back;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (!m_inTree.testBit(int(i)))
            back.append(m_rows.at(i));
    }
    m_group->addChildren(back);
    m_inTree.fill(true);
}

void FilteredUserRows::show(const QBitArray &shown) {
    if (shown == m_inTree)
        return;
    QTreeWidget *tree = m_group->treeWidget();
    // The current row, when it stays, is put back as current once the rows are back; until
    // then the selection model's passing changes are not announced (the window would show
    // another row's details for a moment). A current row that leaves is announced as usual.
    QTreeWidgetItem *current = tree ? tree->currentItem() : nullptr;
    const qsizetype currentAt = current ? m_rows.indexOf(current) : -1;
    const bool keepCurrent =
        currentAt >= 0 && shown.testBit(int(currentAt)) && m_inTree.testBit(int(currentAt));
    const bool wasSelected = keepCurrent && current->isSelected();
    QList<QTreeWidgetItem *> selected;
    if (tree) {
        const QList<QTreeWidgetItem *> all = tree->selectedItems();
        for (QTreeWidgetItem *row : all) {
            if (row != current && row->parent() == m_group)
                selected.append(row);
        }
    }
    {
        std::optional<QSignalBlocker> quiet;
        if (keepCurrent)
            quiet.emplace(tree->selectionModel());
        // One removal and one insertion: the model walks all its persistent indexes for each,
        // so row by row would cost that walk per row.
        (void)m_group->takeChildren();
        QList<QTreeWidgetItem *> in;
        in.reserve(shown.count(true));
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (shown.testBit(int(i)))
                in.append(m_rows.at(i));
        }
        m_group->addChildren(in);
        m_inTree = shown;
    }
    if (keepCurrent) {
        tree->setCurrentItem(current, 0,
                             wasSelected ? QItemSelectionModel::ClearAndSelect
                                         : QItemSelectionModel::NoUpdate);
    }
    for (QTreeWidgetItem *row : std::as_const(selected)) {
        if (row->parent() == m_group)
            row->setSelected(true);
    }
}
