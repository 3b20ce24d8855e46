/*
 * About dialog, frameless and translucent. Its title gets the build's version text appended, and
 * its buttons close it or open the maker's homepage or update page through QDesktopServices, which
 * uses the desktop's default handler.
 */
#include "infoForm.h"
#include "ui_infoForm.h"

#include "lwVersion.h"
#include <QDesktopServices>

infoForm::infoForm() : ui(new Ui::infoForm) {
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // A space separates the form's title from the version text, which is read as Latin-1.
    ui->labelTitle->setText(ui->labelTitle->text() + QStringLiteral(" ") +
                            QString::fromLatin1(LW_VERSION_TEXT));
    connect(ui->btnHomepage, &QPushButton::clicked, this, &infoForm::openHomepage);
    connect(ui->btnOK, &QPushButton::clicked, this, &infoForm::close);
    connect(ui->btnUpdate, &QPushButton::clicked, this, &infoForm::openUpdatePage);
}

infoForm::~infoForm() {
    delete ui;
}

QUrl infoForm::homepageUrl() {
    return QUrl(QStringLiteral("https://www.kestrion.example/"));
}

QUrl infoForm::updatePageUrl() {
    return QUrl(QStringLiteral("https://www.kestrion.example/lockwarden-studio/update"));
}

void infoForm::openHomepage() {
    QDesktopServices::openUrl(homepageUrl());
}

void infoForm::openUpdatePage() {
    QDesktopServices::openUrl(updatePageUrl());
}
