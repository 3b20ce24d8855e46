#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

namespace Ui {
class loginForm;
}

// Asks for the administrator's user number and password; frameless and draggable.
class loginForm : public QDialog {
    Q_OBJECT
public:
    struct LoginData {
        qint64 userNumber = 0;
        QString password;
    };

    loginForm();
    ~loginForm() override;

    // Makes the user number editable; with `remember` it is stored as the last login id on OK.
    void setIdEditable(bool remember);
    bool isAccepted() const { return accepted; }
    LoginData loginData() const;

public Q_SLOTS:
    void baccept();
    void breject();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Ui::loginForm *ui;
    bool accepted = false;
    bool rememberId = false;
    QPoint dragOffset;
};
