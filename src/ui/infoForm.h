#pragma once

#include <QDialog>
#include <QPoint>
#include <QUrl>

namespace Ui {
class infoForm;
}

// The about box: logo, version, notices and links to the maker's pages. Frameless, draggable.
class infoForm : public QDialog {
    Q_OBJECT
public:
    infoForm();
    ~infoForm() override;

    static QUrl homepageUrl();
    static QUrl updatePageUrl();

public Q_SLOTS:
    void openHomepage();
    void openUpdatePage();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Ui::infoForm *ui;
    QPoint dragOffset;
};
