/*
 * Builds the frameless host dialog. baccept and breject record the outcome in m_accepted before
 * closing, and isAccepted reports it after exec returns.
 */
#include "newLockwardenForm.h"
#include "ui_newLockwardenForm.h"

#include <QPushButton>

newLockwardenForm::newLockwardenForm(QWidget *parent)
    : DraggableDialog(parent), ui(new Ui::newLockwardenForm) {
    ui->setupUi(this);
    // Stays a dialog window (modal over its parent), only without a frame.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The Ok label is set as fixed text, while Cancel goes through tr.
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
    ui->lineEdit->setFocus();
}

newLockwardenForm::~newLockwardenForm() {
    delete ui;
}

QString newLockwardenForm::text() const {
    return ui->lineEdit->text();
}

void newLockwardenForm::baccept() {
    // The flag is set before accept(), so it already holds when the dialog's event loop returns.
    m_accepted = true;
    accept();
}

void newLockwardenForm::breject() {
    m_accepted = false;
    reject();
}
