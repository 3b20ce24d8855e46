#pragma once

#include "DraggableDialog.h"
#include <QString>

namespace Ui {
class chPasswdForm;
}

// Asks for the administrator's old password and the new one twice; frameless and draggable.
class chPasswdForm : public DraggableDialog {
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

private:
    Ui::chPasswdForm *ui;
};
