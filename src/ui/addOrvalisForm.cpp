/*
 * Dialog for the staff directory's host: the field starts with the stored host, and OK saves the
 * typed text to the settings and closes with result 1.
 */
#include "addOrvalisForm.h"
#include "ui_addOrvalisForm.h"

#include "settings/Configurations.h"

#include <QPushButton>

addOrvalisForm::addOrvalisForm(QWidget *parent) : QDialog(parent), ui(new Ui::addOrvalis) {
    ui->setupUi(this);
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
    ui->lineEdit->setText(Configurations::instance().orvalisHost());
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &addOrvalisForm::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &addOrvalisForm::reject);
}

addOrvalisForm::~addOrvalisForm() {
    delete ui;
}

// Cancel goes through reject, so `accepted` stays false and the stored host is unchanged.
void addOrvalisForm::accept() {
    host = ui->lineEdit->text();
    accepted = true;
    Configurations::instance().setOrvalisHost(host);
    done(1);
}
