/*
 * Splash dialog built from its form and shown frameless on a translucent background.
 */
#include "loadingForm.h"
#include "ui_loadingForm.h"

loadingForm::loadingForm() : ui(new Ui::loadingForm) {
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

loadingForm::~loadingForm() {
    delete ui;
}
