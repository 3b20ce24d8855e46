/*
 * Exports one or more InfoTables through a save dialog. runTables asks for the file name, then
 * builds and writes the tables on DocumentThreads' pool while the parent widget is disabled.
 * Afterwards it records an audit entry and reports the result. The run overloads only wrap a
 * single table or builder into runTables' list form. write picks CSV, HTML or PDF from the file
 * name and puts a title table before the others in HTML and PDF.
 */
#include "AccessExport.h"

#include "FileDialogs.h"
#include "audit/AuditAction.h"
#include "audit/AuditRecorder.h"
#include "export/CsvTableWriter.h"
#include "export/DocumentThreads.h"
#include "export/ExportFileWriter.h"
#include "export/HtmlTableWriter.h"
#include "lwMessageBox.h"
#include "settings/Configurations.h"
#include "ui/LockwardenOverviewPrinter.h"
#include "util/Wait.h"

#include <QFutureWatcher>
#include <QSaveFile>
#include <QWidget>
#include <QtConcurrent>

// A single row on a white background holding the title in font size 4.
InfoTable AccessExport::titleTable(const QString &title) {
    InfoTable table;
    table.backgroundColour = QStringLiteral("#ffffff");
    InfoCell cell = InfoCell::textCell(title);
    cell.fontSize = 4;
    table.appendRow({cell});
    return table;
}

bool AccessExport::write(const QString &fileName, const QString &title, const InfoTable &table) {
    return write(fileName, title, QList<InfoTable>{table});
}

bool AccessExport::write(const QString &fileName, const QString &title,
                         const QList<InfoTable> &tables) {
    QList<InfoTable> titled{titleTable(title)};
    titled += tables;
    // Any format other than CSV or HTML is written as PDF.
    switch (LockwardenOverviewPrinter::formatForFileName(fileName)) {
    case LockwardenOverviewPrinter::Csv:
        return ExportFileWriter::writeText(fileName, CsvTableWriter::toCsv(tables));
    case LockwardenOverviewPrinter::Html:
        return ExportFileWriter::writeText(fileName, HtmlTableWriter::toHtml(titled));
    default:
        // Eight columns and more: the pages lie on their side.
        return ExportFileWriter::writePdf(fileName, HtmlTableWriter::toHtml(titled),
                                          QPageLayout::Landscape);
    }
}

bool AccessExport::run(QWidget *parent, const QString &caption, const QString &title,
                       const InfoTable &table, const QString &what) {
    // The lambda holds `table` by reference; runTables returns only after the worker that calls it
    // has finished.
    return run(
        parent, caption, title, [&table] { return table; }, what);
}

bool AccessExport::run(QWidget *parent, const QString &caption, const QString &title,
                       const std::function<InfoTable()> &build, const QString &what,
                       const std::function<qint64(QIODevice &)> &streamCsv) {
    return runTables(
        parent, caption, title, [&build] { return QList<InfoTable>{build()}; }, what, streamCsv);
}

bool AccessExport::runTables(QWidget *parent, const QString &caption, const QString &title,
                             const std::function<QList<InfoTable>()> &build, const QString &what,
                             const std::function<qint64(QIODevice &)> &streamCsv) {
    const QString fileName =
        FileDialogs::saveFileName(parent, caption, Configurations::instance().loadHostDirectory(),
                                  tr("PDF Datei (*.pdf);;HTML Datei (*.html);;CSV Datei (*.csv)"));
    // An empty name means the dialog was cancelled: nothing is written and no audit entry is made.
    if (fileName.isEmpty())
        return false;
    const int format = LockwardenOverviewPrinter::formatForFileName(fileName);

    bool written = false;
    qsizetype rows = 0;
    // The parent stays disabled until the worker has finished.
    if (parent)
        parent->setEnabled(false);
    QFutureWatcher<void> watcher;
    Wait done;
    done.notifyOn(&watcher, &QFutureWatcher<void>::finished);
    watcher.setFuture(QtConcurrent::run(DocumentThreads::pool(), [&] {
        if (streamCsv && format == LockwardenOverviewPrinter::Csv) {
            QSaveFile file(fileName);
            // rows is -1 when the file does not open or streamCsv reports a failure. The temporary
            // file is then discarded and commit is never tried, so an existing target file keeps
            // its content.
            rows = file.open(QIODevice::WriteOnly) ? streamCsv(file) : -1;
            if (rows < 0)
                file.cancelWriting();
            written = rows >= 0 && file.commit();
            return;
        }
        // Built on the pool thread only after a file was chosen, so a cancelled dialog never pays
        // for a large table.
        const QList<InfoTable> tables = build();
        // Counts data rows only: a table of 101 rows with a header row adds 100.
        for (const InfoTable &table : tables)
            rows += table.rows.size() - (table.headerRow ? 1 : 0);
        written = write(fileName, title, tables);
    }));
    // Bounded by building and writing the table.
    done.until(QDeadlineTimer::Forever, [&] { return watcher.isFinished(); });
    // Also when quitting: the worker uses this frame's values.
    watcher.waitForFinished();
    if (parent)
        parent->setEnabled(true);

    // Indexed by the format value, so the order of this array must follow
    // LockwardenOverviewPrinter's format numbers.
    const char *formats[] = {"pdf", "csv", "html"};
    AuditRecorder::record(
        AuditEntry::of(AuditAction::exportWritten)
            .withOutcome(written ? AuditAction::ok : AuditAction::failed)
            .withDetail(QStringLiteral("file=%1 format=%2 %3 rows=%4")
                            .arg(fileName, QString::fromLatin1(formats[format]), what)
                            .arg(rows)));
    // While quitting, the message box is skipped, but the audit entry above has already been made.
    if (Wait::quitting())
        return written;
    lwMessageBox::reportSaved(written);
    return written;
}
