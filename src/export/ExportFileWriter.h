#pragma once

#include <QPageLayout>
#include <QString>

// Writes an export file in one piece: the content goes to a temporary file beside the target,
// which replaces the target only when everything was written. A failed write leaves no
// truncated file and never harms an existing one. Widget-free; safe on a worker thread.
class ExportFileWriter {
public:
    // `text` in UTF-8 without byte-order mark.
    static bool writeText(const QString &fileName, const QString &text);
    // `html` laid out on A4 pages and printed into a PDF (DejaVu Sans embedded).
    static bool writePdf(const QString &fileName, const QString &html,
                         QPageLayout::Orientation orientation = QPageLayout::Portrait);
};
