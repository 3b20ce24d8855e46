#include "ExportFileWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

namespace {

constexpr int pdfResolution = 300;
constexpr qreal pageMarginMm = 15.0;

} // namespace

bool ExportFileWriter::writeText(const QString &fileName, const QString &text) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool ExportFileWriter::writePdf(const QString &fileName, const QString &html,
                                QPageLayout::Orientation orientation) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(pdfResolution);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), orientation,
                        QMarginsF(pageMarginMm, pageMarginMm, pageMarginMm, pageMarginMm),
                        QPageLayout::Millimeter));
        writer.setTitle(QStringLiteral("Lockwarden Export"));
        writer.setCreator(QStringLiteral("Lockwarden Studio"));

        // Laid out once, directly for the writer's pages: a document without a page size would
        // be cloned and laid out a second time by print().
        QTextDocument document;
        document.setUseDesignMetrics(true);
        document.documentLayout()->setPaintDevice(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(10.0);
        document.setDefaultFont(font);
        document.setPageSize(QSizeF(writer.width(), writer.height()));
        // A little air between the columns on paper; the markup itself stays as it is.
        document.setDefaultStyleSheet(
            QStringLiteral("td { padding-left: 4px; padding-right: 6px; }"));
        document.setHtml(html);
        document.print(&writer);
    }
    // Nothing written means the printing failed: report it rather than commit an empty file.
    if (file.size() == 0 || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
