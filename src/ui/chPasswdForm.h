#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

namespace Ui {
class chPasswdForm;
}

// Asks for the administrator's old password and the new one twice; frameless and draggable.
class chPasswdForm : public QDialog {
    Q_OBJECT
public:
    struct Passwords {
        QString oldPassword;
        QString newPassword;
        QString repeated;
    };

    explicit chPasswdForm(qint64 userNumber);
    ~chPasswdForm() override;

    Passwords passwords() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Ui::chPasswdForm *ui;
    QPoint dragOffset;
};
