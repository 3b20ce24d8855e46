#pragma once

#include "export/InfoTable.h"

#include <QList>
#include <QString>

#include <atomic>

class LockwardenConnection;
class QWidget;

// Drives one export of lock systems into a PDF, HTML or tab-separated file: asks for the file,
// builds the document on a pool thread while a progress box runs and the window is disabled,
// then reports the outcome. The worker reads only copies and cached state of the lock systems;
// `finished` is the one hand-over between it and the waiting user interface thread.
class LockwardenOverviewPrinter {
public:
    enum Format : int { Pdf = 0, Csv = 1, Html = 2 };

    LockwardenOverviewPrinter();
    virtual ~LockwardenOverviewPrinter();
    LockwardenOverviewPrinter(const LockwardenOverviewPrinter &) = delete;
    LockwardenOverviewPrinter &operator=(const LockwardenOverviewPrinter &) = delete;

    // The whole command on the user interface thread: file dialog, worker, progress, message.
    void exportLocks(QWidget *parent, const QList<LockwardenConnection *> &connections);
    // The worker: builds `tables` from the lock systems, writes the file, sets `finished`.
    void generate(const QList<LockwardenConnection *> &connections);

    QString toHtml() const;
    void writePdf();
    void writeHtml();
    void writeCsv();

    // Format by the extension in the last six characters of the name, ignoring case; PDF when
    // there is none of ".pdf", ".htm" or ".csv".
    static int formatForFileName(const QString &fileName);

    QWidget *parent = nullptr;
    QString fileName;
    int format = Pdf;
    std::atomic<bool> finished{false};
    QList<InfoTable> tables;
    bool failed = false; // written by the worker before it sets `finished`
};
