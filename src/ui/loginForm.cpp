/*
 * Login dialog that is frameless, masks the password and prefills the user number from the last
 * stored id when that id is positive. The OK and Cancel slots set `accepted` before closing. OK
 * also stores the typed number as the last id when setIdEditable asked for that.
 */
#include "loginForm.h"
#include "ui_loginForm.h"

#include "settings/Configurations.h"

#include <QPushButton>

loginForm::loginForm() : ui(new Ui::loginForm) {
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->label_2->raise();
    ui->frame->lower();
    ui->lineEditPassword->setEchoMode(QLineEdit::Password);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
    const qint64 lastId = Configurations::instance().lastLoginId();
    if (lastId > 0)
        ui->lineEditUserId->setText(QString::number(lastId));
    // Remembering stays off unless setIdEditable turns it on, so a plain OK never changes the
    // stored id.
    rememberId = false;
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &loginForm::baccept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &loginForm::breject);
}

loginForm::~loginForm() {
    delete ui;
}

void loginForm::setIdEditable(bool remember) {
    ui->lineEditUserId->setEnabled(true);
    rememberId = remember;
    // Focus goes to the first field that still needs filling.
    if (ui->lineEditUserId->text().isEmpty())
        ui->lineEditUserId->setFocus();
    else
        ui->lineEditPassword->setFocus();
}

loginForm::LoginData loginForm::loginData() const {
    LoginData data;
    // Empty or non-numeric text gives 0, because toLongLong fails to parse it.
    data.userNumber = ui->lineEditUserId->text().toLongLong(nullptr, 10);
    data.password = ui->lineEditPassword->text();
    return data;
}

void loginForm::baccept() {
    accepted = true;
    if (rememberId)
        Configurations::instance().setLastLoginId(
            ui->lineEditUserId->text().toLongLong(nullptr, 10));
    accept();
}

void loginForm::breject() {
    accepted = false;
    reject();
}
