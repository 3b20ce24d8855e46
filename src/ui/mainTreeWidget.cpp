#include "mainTreeWidget.h"

#include <QDropEvent>

mainTreeWidget::mainTreeWidget(QWidget *parent) : QTreeWidget(parent) {}

mainTreeWidget::~mainTreeWidget() = default;

// Staff members are the only rows that may be dropped; until the staff branch exists there is
// nothing droppable, and an internal move must never rearrange lock systems or their users.
void mainTreeWidget::dragMoveEvent(QDragMoveEvent *event) {
    event->ignore();
}

void mainTreeWidget::dropEvent(QDropEvent *event) {
    event->ignore();
}
