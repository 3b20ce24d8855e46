#pragma once

#include <QDialog>
#include <QPoint>

// Base of the console's own frameless dialogs: they have no title bar, so the whole panel can
// be dragged with the mouse.
class DraggableDialog : public QDialog {
public:
    explicit DraggableDialog(QWidget *parent = nullptr) : QDialog(parent) {}

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint m_dragOffset; // pointer position relative to the window's corner when pressed
};
