/*
 * Title-bar grip built from its form; each mouse handler ignores its event, so presses, moves,
 * releases and double clicks pass on to the dock widget.
 */
#include "dockToolBar.h"
#include "ui_dockToolBar.h"

#include <QMouseEvent>

dockToolBar::dockToolBar() : ui(new Ui::dockToolBar) {
    ui->setupUi(this);
}

dockToolBar::~dockToolBar() {
    delete ui;
}

void dockToolBar::mousePressEvent(QMouseEvent *event) {
    event->ignore();
}

void dockToolBar::mouseReleaseEvent(QMouseEvent *event) {
    event->ignore();
}

void dockToolBar::mouseDoubleClickEvent(QMouseEvent *event) {
    event->ignore();
}

void dockToolBar::mouseMoveEvent(QMouseEvent *event) {
    event->ignore();
}
