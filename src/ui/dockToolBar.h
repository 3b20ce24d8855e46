#pragma once

#include <QWidget>

namespace Ui {
class dockToolBar;
}

// The narrow grip (two grooves) used as a dock's title bar. It ignores every mouse event so
// that the dock widget itself handles dragging and floating.
class dockToolBar : public QWidget {
    Q_OBJECT
public:
    dockToolBar();
    ~dockToolBar() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Ui::dockToolBar *ui;
};
