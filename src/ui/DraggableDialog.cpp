/*
 * Stores the pointer's offset from the window corner on press and moves the window to keep that
 * offset.
 */
#include "DraggableDialog.h"

#include <QMouseEvent>

void DraggableDialog::mousePressEvent(QMouseEvent *event) {
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void DraggableDialog::mouseMoveEvent(QMouseEvent *event) {
    move(event->globalPosition().toPoint() - m_dragOffset);
}
