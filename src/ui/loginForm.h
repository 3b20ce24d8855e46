#pragma once

#include "DraggableDialog.h"
#include <QString>

namespace Ui {
class loginForm;
}

// Asks for the administrator's user number and password; frameless and draggable.
class loginForm : public DraggableDialog {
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

private:
    Ui::loginForm *ui;
    bool accepted = false;
    bool rememberId = false;
};
