/*
 * Shows the audit trail's entries in a filtered table and lets the user check the hash chain and
 * export the entries shown. Reading the chain files, verifying them and writing an export each go
 * through runInPool on DocumentThreads' pool while the dialog is disabled. The results are then
 * handed to the models and labels on this thread. AuditTableModel holds every entry read,
 * AuditFilterModel narrows them by period, action, system and person, and both the count label and
 * the export follow the filter.
 */
#include "AuditViewer.h"
#include "ui_AuditViewer.h"

#include "FileDialogs.h"
#include "audit/AuditAction.h"
#include "audit/AuditFilterModel.h"
#include "audit/AuditLog.h"
#include "audit/AuditRecorder.h"
#include "audit/AuditTableModel.h"
#include "export/CsvTableWriter.h"
#include "export/DocumentThreads.h"
#include "export/ExportFileWriter.h"
#include "export/HtmlTableWriter.h"
#include "lwMessageBox.h"
#include "settings/Configurations.h"
#include "ui/LockwardenOverviewPrinter.h"
#include "util/Wait.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QtConcurrent>

#include <algorithm>

AuditViewer::AuditViewer(const QString &directory, QWidget *parent)
    : QDialog(parent), ui(new Ui::AuditViewer), m_directory(directory),
      m_entries(new AuditTableModel(this)), m_filter(new AuditFilterModel(this)) {
    ui->setupUi(this);
    setWindowFlag(Qt::Window);
    // The filter reads from the entry model, and the view shows only the filter.
    m_filter->setEntries(m_entries);
    ui->tableViewEntries->setModel(m_filter);
    ui->tableViewEntries->verticalHeader()->hide();
    ui->tableViewEntries->horizontalHeader()->setStretchLastSection(true);

    // "Alle Aktionen" carries no action key; every other item carries its action's key, which
    // applyFilters passes to the filter.
    ui->comboBoxAction->addItem(tr("Alle Aktionen"), QString());
    for (const QString &action : AuditAction::actions())
        ui->comboBoxAction->addItem(AuditAction::label(action), action);

    connect(ui->dateEditFrom, &QDateEdit::dateChanged, this, &AuditViewer::applyFilters);
    connect(ui->dateEditTo, &QDateEdit::dateChanged, this, &AuditViewer::applyFilters);
    connect(ui->comboBoxAction, &QComboBox::currentIndexChanged, this, &AuditViewer::applyFilters);
    connect(ui->lineEditSystem, &QLineEdit::textChanged, this, &AuditViewer::applyFilters);
    connect(ui->lineEditPerson, &QLineEdit::textChanged, this, &AuditViewer::applyFilters);
    connect(ui->pushButtonCheck, &QPushButton::clicked, this, &AuditViewer::checkChain);
    connect(ui->pushButtonReload, &QPushButton::clicked, this, &AuditViewer::reload);
    connect(ui->pushButtonExport, &QPushButton::clicked, this, &AuditViewer::exportTable);
    connect(ui->pushButtonClose, &QPushButton::clicked, this, &QDialog::close);

    // Loading in the constructor also sets the date range, so the dialog opens with every entry in
    // view.
    reload();
}

AuditViewer::~AuditViewer() {
    delete ui;
}

// Blocks until `work` has finished; work may refer to the caller's locals, so the wait happens
// even when quitting.
void AuditViewer::runInPool(const std::function<void()> &work) {
    setEnabled(false);
    QFutureWatcher<void> watcher;
    Wait done;
    done.notifyOn(&watcher, &QFutureWatcher<void>::finished);
    watcher.setFuture(QtConcurrent::run(DocumentThreads::pool(), work));
    // Bounded by the work itself (reading or writing the trail's files).
    done.until(QDeadlineTimer::Forever, [&] { return watcher.isFinished(); });
    // Also when quitting: what the work reads and writes belongs to the caller.
    watcher.waitForFinished();
    setEnabled(true);
}

void AuditViewer::reload() {
    const QStringList files = AuditLog::chainFiles(m_directory);
    QList<AuditEntry> entries;
    int skipped = 0;
    // The worker writes `entries` and `skipped` in this frame; runInPool returns only after it has
    // finished.
    runInPool([&] { entries = AuditTableModel::read(files, &skipped); });

    // Both ends start at today, so the range always reaches today: entries from ten days ago up to
    // two days ago give ten days ago to today. Entries with an invalid time leave the range as it
    // is.
    QDate first = QDate::currentDate();
    QDate last = first;
    for (const AuditEntry &entry : std::as_const(entries)) {
        const QDate day = entry.time.toLocalTime().date();
        if (day.isValid()) {
            first = std::min(first, day);
            last = std::max(last, day);
        }
    }
    m_entries->setEntries(std::move(entries), skipped);
    for (QDateEdit *edit : {ui->dateEditFrom, ui->dateEditTo}) {
        // Blocked so setting the two dates does not run applyFilters twice with a half-set range;
        // it runs once below.
        const QSignalBlocker blocker(edit);
        edit->setDate(edit == ui->dateEditFrom ? first : last);
    }
    // The last check's verdict belongs to the trail as read before.
    ui->labelCheck->clear();
    applyFilters();
    ui->tableViewEntries->resizeColumnsToContents();
}

void AuditViewer::applyFilters() {
    m_filter->setPeriod(ui->dateEditFrom->date(), ui->dateEditTo->date());
    m_filter->setAction(ui->comboBoxAction->currentData().toString());
    m_filter->setSystem(ui->lineEditSystem->text());
    m_filter->setPerson(ui->lineEditPerson->text());
    showCount();
}

void AuditViewer::showCount() {
    // %n is every entry read and %1 the entries the filter shows, e.g. "12 von 340 Einträgen".
    ui->labelCount->setText(
        tr("%1 von %n Einträgen", nullptr, m_entries->rowCount()).arg(m_filter->rowCount()));
}

QString AuditViewer::checkText(const AuditVerdict &verdict) {
    if (verdict.intact())
        return tr("Protokoll unverändert");
    const QString file = QFileInfo(verdict.file).fileName();
    // An unreadable file has no line to name, so it is answered before the line-based text.
    if (verdict.problem == AuditVerdict::Unreadable)
        return tr("Kette unterbrochen: %1 ist nicht lesbar").arg(file);
    QString reason;
    switch (verdict.problem) {
    case AuditVerdict::Malformed:
        reason = tr("kein Eintrag des Protokolls");
        break;
    case AuditVerdict::Changed:
        reason = tr("Eintrag verändert");
        break;
    case AuditVerdict::Unlinked:
        // A break at a file's first line means it does not link to the previous file.
        reason = verdict.line == 1 ? tr("schließt nicht an die vorige Datei an (Datei fehlt)")
                                   : tr("folgt nicht auf die Zeile davor (Zeile entfernt, "
                                        "verschoben oder eingefügt)");
        break;
    // Every other problem is reported as a cut-off line.
    default:
        reason = tr("Zeile abgeschnitten");
        break;
    }
    return tr("Kette unterbrochen: %1, Zeile %2: %3").arg(file).arg(verdict.line).arg(reason);
}

void AuditViewer::checkChain() {
    const QStringList files = AuditLog::chainFiles(m_directory);
    AuditVerdict verdict;
    runInPool([&] { verdict = AuditVerifier::verify(files); });
    ui->labelCheck->setStyleSheet(verdict.intact() ? QStringLiteral("color: darkgreen;")
                                                   : QStringLiteral("color: red;"));
    ui->labelCheck->setText(checkText(verdict));
}

// Heading for HTML and PDF: the window title, then a row with the period and the filtered count.
InfoTable AuditViewer::titleTable() const {
    InfoTable table;
    InfoCell title = InfoCell::textCell(windowTitle());
    title.fontSize = 4;
    table.appendRow({title});
    table.appendRow({InfoCell::textCell(
        tr("Zeitraum %1 bis %2, %n Einträge", nullptr, m_filter->rowCount())
            .arg(ui->dateEditFrom->date().toString(QStringLiteral("dd.MM.yyyy")),
                 ui->dateEditTo->date().toString(QStringLiteral("dd.MM.yyyy"))))});
    return table;
}

void AuditViewer::exportTable() {
    const QString fileName = FileDialogs::saveFileName(
        this, tr("Protokoll exportieren"), Configurations::instance().loadHostDirectory(),
        tr("PDF Datei (*.pdf);;HTML Datei (*.html);;CSV Datei (*.csv)"));
    if (fileName.isEmpty())
        return;
    const int format = LockwardenOverviewPrinter::formatForFileName(fileName);
    // Taken from the filter on this thread before the worker starts, so the worker only writes
    // what the user sees.
    const InfoTable entries = m_filter->table();
    const QList<InfoTable> tables{titleTable(), entries};
    bool written = false;
    runInPool([&] {
        switch (format) {
        case LockwardenOverviewPrinter::Csv:
            // CSV holds only the entries, without the title rows.
            written = ExportFileWriter::writeText(fileName, CsvTableWriter::toCsv({entries}));
            break;
        case LockwardenOverviewPrinter::Html:
            written = ExportFileWriter::writeText(fileName, HtmlTableWriter::toHtml(tables));
            break;
        default:
            // Ten columns: the pages lie on their side.
            written = ExportFileWriter::writePdf(fileName, HtmlTableWriter::toHtml(tables),
                                                 QPageLayout::Landscape);
            break;
        }
    });
    // Indexed by the format value, so the order must follow LockwardenOverviewPrinter's format
    // numbers. The entry count below is the table's row count less its first row.
    const char *formats[] = {"pdf", "csv", "html"};
    AuditRecorder::record(
        AuditEntry::of(AuditAction::auditExport)
            .withOutcome(QString::fromLatin1(written ? AuditAction::ok : AuditAction::failed))
            .withDetail(QStringLiteral("file=%1 format=%2 entries=%3")
                            .arg(fileName, QString::fromLatin1(formats[format]))
                            .arg(entries.rows.size() - 1)));
    // Reported even while quitting, unlike AccessExport.
    lwMessageBox::reportSaved(written);
}
