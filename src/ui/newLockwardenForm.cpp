#include "newLockwardenForm.h"
#include "ui_newLockwardenForm.h"

#include <QMouseEvent>
#include <QPushButton>

newLockwardenForm::newLockwardenForm(QWidget *parent)
    : QDialog(parent), ui(new Ui::newLockwardenForm) {
    ui->setupUi(this);
    // Stays a dialog window (modal over its parent), only without a frame.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    ui->lineEdit->setFocus();
}

newLockwardenForm::~newLockwardenForm() {
    delete ui;
}

QString newLockwardenForm::text() const {
    return ui->lineEdit->text();
}

void newLockwardenForm::baccept() {
    m_accepted = true;
    accept();
}

void newLockwardenForm::breject() {
    m_accepted = false;
    reject();
}

void newLockwardenForm::mousePressEvent(QMouseEvent *event) {
    dragOffset = event->globalPosition().toPoint() - pos();
}

void newLockwardenForm::mouseMoveEvent(QMouseEvent *event) {
    move(event->globalPosition().toPoint() - dragOffset);
}
