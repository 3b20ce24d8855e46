/*
 * Frameless, translucent dialog that asks for the old password and the new one twice, all masked;
 * passwords() returns the three fields as typed and leaves any comparison to the caller.
 */
#include "chPasswdForm.h"
#include "ui_chPasswdForm.h"

#include <QPushButton>

chPasswdForm::chPasswdForm(qint64 userNumber) : ui(new Ui::chPasswdForm) {
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The frame is sent to the back and the icon label raised, so the icon is drawn over the
    // frame.
    ui->frame->lower();
    ui->labelIcon->raise();
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
    for (QLineEdit *field :
         {ui->lineEditOldPassword, ui->lineEditNewPassword, ui->lineEditNewPassword2})
        field->setEchoMode(QLineEdit::Password);
    ui->labelUserid->setText(tr("Benutzernummer: %1").arg(userNumber));
    ui->lineEditOldPassword->setFocus();
}

chPasswdForm::~chPasswdForm() {
    delete ui;
}

chPasswdForm::Passwords chPasswdForm::passwords() const {
    return {ui->lineEditOldPassword->text(), ui->lineEditNewPassword->text(),
            ui->lineEditNewPassword2->text()};
}
