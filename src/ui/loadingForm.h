#pragma once

#include <QDialog>

namespace Ui {
class loadingForm;
}

// The splash window shown while the console starts: logo and "Bitte warten...".
class loadingForm : public QDialog {
    Q_OBJECT
public:
    loadingForm();
    ~loadingForm() override;

private:
    Ui::loadingForm *ui;
};
