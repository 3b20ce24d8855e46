#pragma once

#include "audit/AuditVerifier.h"
#include "export/InfoTable.h"

#include <QDialog>
#include <QString>

#include <functional>

namespace Ui {
class AuditViewer;
}

class AuditFilterModel;
class AuditTableModel;

// The window "Protokoll der Konsole": the entries of the audit trail in a table, filtered by
// period, action, lock system and person; "Kette prüfen" checks the chain of the trail's files
// and names the first broken line; the filtered table is exported to PDF, HTML or CSV with the
// export's writers. Reading, checking and writing run on the thread pool while the event loop
// keeps turning.
class AuditViewer : public QDialog {
    Q_OBJECT
public:
    // A viewer of the trail in `directory`.
    explicit AuditViewer(const QString &directory, QWidget *parent = nullptr);
    ~AuditViewer() override;

    // Reads the trail's files again; the period then spans every entry (up to today).
    void reload();
    void checkChain();
    void exportTable();

    // What "Kette prüfen" shows for a verdict.
    static QString checkText(const AuditVerdict &verdict);

private:
    void applyFilters();
    void showCount();
    InfoTable titleTable() const;
    // Runs `work` on the thread pool; the window is disabled and events flow meanwhile.
    void runInPool(const std::function<void()> &work);

    Ui::AuditViewer *ui;
    QString m_directory;
    AuditTableModel *m_entries;
    AuditFilterModel *m_filter;
};
