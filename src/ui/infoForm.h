#pragma once

#include "DraggableDialog.h"
#include <QUrl>

namespace Ui {
class infoForm;
}

// The about box: logo, version, notices and links to the maker's pages. Frameless, draggable.
class infoForm : public DraggableDialog {
    Q_OBJECT
public:
    infoForm();
    ~infoForm() override;

    static QUrl homepageUrl();
    static QUrl updatePageUrl();

public Q_SLOTS:
    void openHomepage();
    void openUpdatePage();

private:
    Ui::infoForm *ui;
};
