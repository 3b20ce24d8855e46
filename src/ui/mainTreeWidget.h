#pragma once

#include <QTreeWidget>

class lwTreeWidgetItem;

// The lock tree of the main window. Dropping a staff member onto a lock system row is reported
// through orvalisMemberDropped(staff row, lock system row); nothing else may be dropped, so the
// rows of the lock systems can never be moved around by dragging. A drag is always a copy: the
// view never moves, removes or clears a row because of it.
class mainTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit mainTreeWidget(QWidget *parent = nullptr);
    ~mainTreeWidget() override;

    // The staff member row picked up when the drag entered (null when none).
    lwTreeWidgetItem *draggedItem = nullptr;

Q_SIGNALS:
    void orvalisMemberDropped(lwTreeWidgetItem *member, lwTreeWidgetItem *lock);

protected:
    Qt::DropActions supportedDropActions() const override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};
