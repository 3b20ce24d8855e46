#pragma once

#include "export/InfoTable.h"
#include "search/AccessOverview.h"

#include <QDialog>

namespace Ui {
class AccessOverviewWindow;
}
class QStandardItemModel;

// The window "Zugriffe: Name, Vorname (Personalnummer)": the access overview of one person,
// one row per lock system of the list, exportable to PDF, HTML and CSV.
class AccessOverviewWindow : public QDialog {
    Q_OBJECT
public:
    AccessOverviewWindow(const AccessOverview::Person &person, const InfoTable &table,
                         QWidget *parent = nullptr);
    ~AccessOverviewWindow() override;

    static QString titleOf(const AccessOverview::Person &person);
    const InfoTable &table() const { return m_table; }
    void exportTable();

private:
    Ui::AccessOverviewWindow *ui;
    AccessOverview::Person m_person;
    InfoTable m_table;
    QStandardItemModel *m_model;
};
