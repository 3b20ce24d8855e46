#include "mainTreeWidget.h"

#include "StaffDropRules.h"
#include "ui/lwTreeWidgetItem.h"

#include <QDropEvent>

// Every row is one line of text with at most a small icon, so all rows are equally high. Telling
// the view so keeps it from measuring rows one by one: with thousands of lock users a change to
// one row far below the visible area (greying a lock system's branch while it is polled) would
// otherwise add up the heights of every row above it.
mainTreeWidget::mainTreeWidget(QWidget *parent) : QTreeWidget(parent) {
    setUniformRowHeights(true);
}

mainTreeWidget::~mainTreeWidget() = default;

// Drags offer nothing but a copy. A drag that could end as a move lets the view clear or remove
// the dragged row once another handler than its own accepted the drop.
Qt::DropActions mainTreeWidget::supportedDropActions() const {
    return Qt::CopyAction;
}

// Staff members are the only rows that may be dragged, and only onto rows of reached lock
// systems; the base class is never asked, so the view never moves rows by itself.
void mainTreeWidget::dragEnterEvent(QDragEnterEvent *event) {
    auto *source = qobject_cast<QTreeWidget *>(event->source());
    draggedItem = source ? static_cast<lwTreeWidgetItem *>(source->currentItem()) : nullptr;
    if (StaffDropRules::canDrag(draggedItem)) {
        event->accept();
    } else {
        draggedItem = nullptr;
        event->ignore();
    }
}

void mainTreeWidget::dragMoveEvent(QDragMoveEvent *event) {
    if (StaffDropRules::canDropOn(draggedItem, itemAt(event->position().toPoint())))
        event->accept();
    else
        event->ignore();
}

void mainTreeWidget::dragLeaveEvent(QDragLeaveEvent *event) {
    event->ignore();
    draggedItem = nullptr;
}

void mainTreeWidget::dropEvent(QDropEvent *event) {
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    if (qobject_cast<QTreeWidget *>(event->source()) &&
        StaffDropRules::canDropOn(draggedItem, target))
        emit orvalisMemberDropped(draggedItem, static_cast<lwTreeWidgetItem *>(target));
    event->setDropAction(Qt::CopyAction);
    event->accept();
    draggedItem = nullptr;
}
