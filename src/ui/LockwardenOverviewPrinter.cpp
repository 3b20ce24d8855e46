/*
 * Runs one export: on the user interface thread it picks the file and format, disables the parent
 * window, shows a progress box and waits, with events still running, while generate builds and
 * writes the document on the document pool. The worker raises `finished` only after writing, and
 * only then does the waiting thread read `failed`, record an audit entry and report the result.
 * The members are shared by both threads and reset at each run.
 */
#include "LockwardenOverviewPrinter.h"

#include "audit/AuditAction.h"
#include "audit/AuditRecorder.h"
#include "export/CsvTableWriter.h"
#include "export/DocumentThreads.h"
#include "export/ExportFileWriter.h"
#include "export/HtmlTableWriter.h"
#include "export/OverviewDocument.h"
#include "lwMessageBox.h"
#include "settings/Configurations.h"
#include "util/Wait.h"

#include <QFileDialog>
#include <QFutureWatcher>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent>

#if defined(__GLIBC__)
#include <QCoreApplication>
#include <malloc.h>
#endif

namespace {

constexpr int progressStepMs = 100;
constexpr int progressMax = 100;

// The directory to offer next time: the part before the last "/".
QString directoryOf(const QString &fileName) {
    // Names of zero or one character come back unchanged. Examples: "/home/a/x.pdf" gives
    // "/home/a", "/x.pdf" gives "/" (slash at index 0), and "x.pdf" with no slash is returned
    // whole.
    if (fileName.size() <= 1)
        return fileName;
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return fileName;
    return slash == 0 ? QStringLiteral("/") : fileName.left(slash);
}

} // namespace

LockwardenOverviewPrinter::LockwardenOverviewPrinter() = default;
LockwardenOverviewPrinter::~LockwardenOverviewPrinter() = default;

int LockwardenOverviewPrinter::formatForFileName(const QString &fileName) {
    // Only the last six characters are searched, so "report.html" is judged by "t.html" and found
    // as HTML; ".pdf" is tested first.
    const QString tail = fileName.right(6);
    if (tail.contains(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return Pdf;
    if (tail.contains(QLatin1String(".htm"), Qt::CaseInsensitive))
        return Html;
    if (tail.contains(QLatin1String(".csv"), Qt::CaseInsensitive))
        return Csv;
    return Pdf;
}

void LockwardenOverviewPrinter::exportLocks(QWidget *parentWidget,
                                            const QList<LockwardenConnection *> &connections) {
    tables.clear();
    finished = false;
    failed = false;
    parent = parentWidget;

    Configurations &settings = Configurations::instance();
    fileName = QFileDialog::getSaveFileName(
        parent,
        QCoreApplication::translate("LockwardenOverviewPrinter", "Export Schlossinformationen"),
        settings.loadHostDirectory(),
        QCoreApplication::translate("LockwardenOverviewPrinter",
                                    "PDF Datei (*.pdf);;HTML Datei (*.html);;CSV Datei (*.csv)"));
    // An empty name means the dialog was cancelled: nothing is written, recorded or reported.
    if (fileName.isEmpty())
        return;
    format = formatForFileName(fileName);
    settings.setLoadHostDirectory(directoryOf(fileName));

    lwMessageBox progress(
        QCoreApplication::translate("LockwardenOverviewPrinter", "Bitte warten..."),
        QCoreApplication::translate("LockwardenOverviewPrinter", "Die Datei wird generiert"),
        lwMessageBox::IconWorking, lwMessageBox::ButtonsProgress);
    progress.show();
    // Every return after this point enables the window again, on a quit as well as after the
    // report.
    if (parent)
        parent->setEnabled(false);

    QFutureWatcher<void> watcher;
    Wait written;
    written.notifyOn(&watcher, &QFutureWatcher<void>::finished);
    // The bar shows activity, not progress: it runs from 0 to 100 and starts again.
    int step = 0;
    QTimer stepper;
    stepper.setInterval(progressStepMs);
    QObject::connect(&stepper, &QTimer::timeout, &progress, [&step, &progress] {
        // Wraps after the top: from 100 the next tick gives 0, so at 100 ms a step one sweep takes
        // about ten seconds.
        step = step >= progressMax ? 0 : step + 1;
        progress.setProgress(step);
    });
    stepper.start();
    // The lambda copies the list and captures this, so the object must stay alive until the worker
    // ends, which waitForFinished below ensures.
    watcher.setFuture(
        QtConcurrent::run(DocumentThreads::pool(), [this, connections] { generate(connections); }));
    // Events keep flowing (polling, repaints) while the worker runs; the wait ends as soon as
    // the worker is done, bounded by the worker's own work.
    written.until(QDeadlineTimer::Forever, [&] { return watcher.isFinished(); });
    // A quit ends the wait early: the worker needs nothing from this thread, and the data it
    // writes from must outlive it.
    watcher.waitForFinished();
    // On a quit the outcome is neither recorded nor reported.
    if (Wait::quitting()) {
        if (parent)
            parent->setEnabled(true);
        return;
    }
    stepper.stop();
    progress.hide();

    // The acquire load pairs with the release store at the end of generate, so `failed` is read as
    // the worker left it; a `finished` still false counts as failure.
    const bool ok = finished.load(std::memory_order_acquire) && !failed;
    // Indexed by Format (Pdf 0, Csv 1, Html 2), so this order must follow the enum.
    const char *formats[] = {"pdf", "csv", "html"};
    AuditRecorder::record(AuditEntry::of(AuditAction::exportWritten)
                              .withOutcome(ok ? AuditAction::ok : AuditAction::failed)
                              .withDetail(QStringLiteral("file=%1 format=%2 systems=%3")
                                              .arg(fileName, QString::fromLatin1(formats[format]))
                                              .arg(connections.size())));
    lwMessageBox::reportSaved(ok);
    if (parent)
        parent->setEnabled(true);
}

void LockwardenOverviewPrinter::generate(const QList<LockwardenConnection *> &connections) {
    QList<ExportLockSnapshot> systems;
    systems.reserve(connections.size());
    for (const LockwardenConnection *connection : connections) {
        if (connection)
            systems << OverviewDocument::snapshot(*connection);
    }
    tables = OverviewDocument::build(systems);
    switch (format) {
    case Html:
        writeHtml();
        break;
    case Csv:
        writeCsv();
        break;
    default:
        writePdf();
        break;
    }
#if defined(__GLIBC__)
    // Writing a document takes tens of megabytes, and the heap keeps what is freed for the next
    // allocation (HeapPolicy): hand the free pages back to the system.
    malloc_trim(0);
#endif
    // Stored last, after writing and trimming, so the waiting thread sees everything the worker
    // did.
    finished.store(true, std::memory_order_release);
}

QString LockwardenOverviewPrinter::toHtml() const {
    return HtmlTableWriter::toHtml(tables);
}

void LockwardenOverviewPrinter::writePdf() {
    // The writers only set `failed`, never clear it; PDF and HTML both start from the same HTML
    // text of the tables.
    if (!ExportFileWriter::writePdf(fileName, toHtml()))
        failed = true;
}

void LockwardenOverviewPrinter::writeHtml() {
    if (!ExportFileWriter::writeText(fileName, toHtml()))
        failed = true;
}

void LockwardenOverviewPrinter::writeCsv() {
    if (!ExportFileWriter::writeText(fileName, CsvTableWriter::toCsv(tables)))
        failed = true;
}
