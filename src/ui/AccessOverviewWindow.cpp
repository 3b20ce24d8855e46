/*
 * Shows one person's access table in a table view, counts the lock systems it lists and exports
 * the same table through AccessExport.
 */
#include "AccessOverviewWindow.h"
#include "ui_AccessOverviewWindow.h"

#include "AccessExport.h"
#include "export/SettingsTable.h"

#include <QHeaderView>
#include <QSet>
#include <QStandardItemModel>

AccessOverviewWindow::AccessOverviewWindow(const AccessOverview::Person &person,
                                           const InfoTable &table, QWidget *parent)
    : QDialog(parent), ui(new Ui::AccessOverviewWindow), m_person(person), m_table(table),
      m_model(new QStandardItemModel(this)) {
    ui->setupUi(this);
    setWindowFlag(Qt::Window);
    setWindowTitle(titleOf(person));
    fillItemModel(m_model, m_table, true);
    ui->tableViewAccess->setModel(m_model);
    ui->tableViewAccess->verticalHeader()->hide();
    ui->tableViewAccess->horizontalHeader()->setStretchLastSection(true);
    ui->tableViewAccess->resizeColumnsToContents();

    // Systems by host (a person may have two entries on one); those with an entry carry the
    // lock user number in the third column.
    QSet<QString> systems;
    QSet<QString> withAccess;
    // Row 0 is the header. Hosts go into sets, so two entries on one host count once. For example,
    // host A twice (one row with a number) plus host B without a number gives "Eingetragen in 1
    // von 2 Schlössern".
    for (qsizetype row = 1; row < m_table.rows.size(); ++row) {
        const QString host = m_table.cellText(int(row), 1);
        systems.insert(host);
        if (m_table.rows.at(row).value(2).type == InfoCell::Number)
            withAccess.insert(host);
    }
    ui->labelSummary->setText(
        tr("Eingetragen in %1 von %n Schlössern", nullptr, int(systems.size()))
            .arg(withAccess.size()));

    connect(ui->pushButtonExport, &QPushButton::clicked, this, &AccessOverviewWindow::exportTable);
    connect(ui->pushButtonClose, &QPushButton::clicked, this, &QDialog::close);
}

AccessOverviewWindow::~AccessOverviewWindow() {
    delete ui;
}

QString AccessOverviewWindow::titleOf(const AccessOverview::Person &person) {
    // For example "Zugriffe: Last, First (4711)".
    return tr("Zugriffe: %1, %2 (%3)")
        .arg(person.lastName, person.firstName)
        .arg(person.persNumber);
}

void AccessOverviewWindow::exportTable() {
    // The window title doubles as the export's heading, and the personnel number identifies the
    // person in the audit detail.
    AccessExport::run(this, tr("Zugriffe exportieren"), windowTitle(), m_table,
                      QStringLiteral("report=access persNumber=%1").arg(m_person.persNumber));
}
