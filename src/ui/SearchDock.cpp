#include "SearchDock.h"
#include "ui_SearchDock.h"

#include <QKeyEvent>

SearchDock::SearchDock(QWidget *parent) : QDockWidget(parent), ui(new Ui::SearchDock) {
    ui->setupUi(this);
    ui->lineEditSearch->installEventFilter(this);
}

SearchDock::~SearchDock() {
    delete ui;
}

QLineEdit *SearchDock::field() const {
    return ui->lineEditSearch;
}

QToolButton *SearchDock::reportButton() const {
    return ui->toolButtonAccessReport;
}

QToolButton *SearchDock::desiredStateButton() const {
    return ui->toolButtonDesiredState;
}

QToolButton *SearchDock::reviewButton() const {
    return ui->toolButtonReview;
}

void SearchDock::focusField() {
    ui->lineEditSearch->setFocus(Qt::ShortcutFocusReason);
    ui->lineEditSearch->selectAll();
}

bool SearchDock::eventFilter(QObject *watched, QEvent *event) {
    // Escape clears a search; both halves of the key are taken so the window's own Escape
    // (which resets the status filter) does not fire as well. In an empty field it passes.
    if (watched == ui->lineEditSearch && !ui->lineEditSearch->text().isEmpty() &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        if (event->type() == QEvent::KeyPress) {
            ui->lineEditSearch->clear();
            m_clearedByEscape = true;
        }
        return true;
    }
    if (watched == ui->lineEditSearch && event->type() == QEvent::KeyRelease && m_clearedByEscape &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        m_clearedByEscape = false;
        return true;
    }
    return QDockWidget::eventFilter(watched, event);
}
