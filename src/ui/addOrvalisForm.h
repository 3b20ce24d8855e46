#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class addOrvalis;
}

// Asks for the staff directory's host ("host" or "host:port"), pre-filled with the stored one.
// OK stores the text as typed (also when empty) and keeps it in `host`.
class addOrvalisForm : public QDialog {
    Q_OBJECT
public:
    explicit addOrvalisForm(QWidget *parent = nullptr);
    ~addOrvalisForm() override;

    bool accepted = false;
    QString host;

public Q_SLOTS:
    void accept() override;

private:
    Ui::addOrvalis *ui;
};
