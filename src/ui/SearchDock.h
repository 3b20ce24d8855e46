#pragma once

#include <QDockWidget>

namespace Ui {
class SearchDock;
}
class QLineEdit;
class QToolButton;

// The slim dock beside the tool docks: the search field ("Suchen…") and the tool buttons of
// the fleet's access report, the desired-state comparison and
// the access review. Escape in the field clears it.
class SearchDock : public QDockWidget {
    Q_OBJECT
public:
    explicit SearchDock(QWidget *parent = nullptr);
    ~SearchDock() override;

    QLineEdit *field() const;
    QToolButton *reportButton() const;
    QToolButton *desiredStateButton() const;
    QToolButton *reviewButton() const;
    // Puts the cursor into the field with its text selected.
    void focusField();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::SearchDock *ui;
    bool m_clearedByEscape = false; // the release of that Escape is taken as well
};
