// The export's file writers on a real file system: text in UTF-8 without byte-order mark, a
// PDF that reads back with its umlauts, replacement of an existing file in one piece, and
// failures that leave no truncated file and never harm an existing one.
#include "ExportTestTools.h"

#include "export/DocumentThreads.h"
#include "export/ExportFileWriter.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

using namespace ExportTest;

namespace {

// A document long enough for several PDF pages and for more than a few kilobytes of text.
QString longHtml() {
    QString html = QStringLiteral("<table><tr><td><font size=6>Lockwarden Export</font></td></tr>"
                                  "</table><p/><table>");
    for (int i = 0; i < 400; ++i)
        html += QStringLiteral("<tr bgcolor='%1'><td align = right>%2</td><td>Größe, Jürgen "
                               "Öztürk-Weiß %2</td><td>Admin, Code</td></tr>")
                    .arg(i % 2 ? "#DDDDDD" : "#EEEEEE")
                    .arg(i);
    return html + QStringLiteral("</table><p/>");
}

bool writeAs(const QString &kind, const QString &path, const QString &content) {
    return kind == QLatin1String("pdf") ? ExportFileWriter::writePdf(path, content)
                                        : ExportFileWriter::writeText(path, content);
}

} // namespace

class TestExportFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textIsUtf8WithoutBom();
    void pdfReadsBack();
    void replacesExistingFile_data();
    void replacesExistingFile();
    void failedWrite_data();
    void failedWrite();
    void documentThreadEndsAfterWriting();
};

void TestExportFiles::textIsUtf8WithoutBom() {
    QTemporaryDir dir;
    const QString path = dir.filePath("export.csv");
    const QString text = QStringLiteral("Schlösser\tÖztürk, Jörg\t€\t\n");
    QVERIFY(ExportFileWriter::writeText(path, text));
    const QByteArray bytes = readAll(path);
    QCOMPARE(bytes, text.toUtf8());
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
}

void TestExportFiles::pdfReadsBack() {
    QTemporaryDir dir;
    const QString path = dir.filePath("export.pdf");
    QVERIFY(ExportFileWriter::writePdf(path, longHtml()));
    QVERIFY(readAll(path).startsWith("%PDF-"));
    const QString text = pdfText(path);
    QVERIFY2(!text.isNull(), "pdftotext could not read the file");
    QVERIFY(text.contains("Lockwarden Export"));
    QVERIFY(text.contains(QStringLiteral("Größe, Jürgen Öztürk-Weiß 0")));
    QVERIFY(text.contains(QStringLiteral("Größe, Jürgen Öztürk-Weiß 399")));
    QVERIFY2(text.count(QChar('\f')) >= 3, "400 rows fill more than two A4 pages");
    QCOMPARE(entries(dir.path()), QStringList{"export.pdf"});
}

void TestExportFiles::replacesExistingFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("text") << "text";
    QTest::newRow("pdf") << "pdf";
}

void TestExportFiles::replacesExistingFile() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath("export.out");
    QVERIFY(writeAll(path, QByteArray(2 * 1024 * 1024, 'x'))); // longer than the new content
    QVERIFY(writeAs(kind, path, "<p>kurz</p>"));
    const QByteArray bytes = readAll(path);
    QVERIFY(!bytes.contains("xxxx"));
    QVERIFY(bytes.size() < 1024 * 1024);
    QCOMPARE(entries(dir.path()), QStringList{"export.out"});
}

void TestExportFiles::failedWrite_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("missingDirectory");
    QTest::newRow("text, missing directory") << "text" << true;
    QTest::newRow("pdf, missing directory") << "pdf" << true;
    QTest::newRow("text, disk full over existing file") << "text" << false;
    QTest::newRow("pdf, disk full over existing file") << "pdf" << false;
}

void TestExportFiles::failedWrite() {
    QFETCH(QString, kind);
    QFETCH(bool, missingDirectory);
    QTemporaryDir dir;
    if (missingDirectory) {
        const QString path = dir.filePath("fehlt/export.out");
        QVERIFY(!writeAs(kind, path, longHtml()));
        QVERIFY(!QFileInfo::exists(dir.filePath("fehlt")));
        QVERIFY(entries(dir.path()).isEmpty());
        return;
    }
    const QString path = dir.filePath("export.out");
    const QByteArray old = "alter Export, bleibt erhalten\n";
    QVERIFY(writeAll(path, old));
    bool written = true;
    {
        FileSizeLimit limit(4096); // the new content is far larger
        QVERIFY(limit.active());
        written = writeAs(kind, path, longHtml());
    }
    QVERIFY(!written);
    QCOMPARE(readAll(path), old);
    QCOMPARE(entries(dir.path()), QStringList{"export.out"});
}

// A document is written on a thread that ends with it: Qt keeps font engines and glyphs per
// thread until the thread ends, and a thread that other work keeps alive would keep adding to
// them with every document.
void TestExportFiles::documentThreadEndsAfterWriting() {
    QTemporaryDir dir;
    QPointer<QThread> writer;
    bool written = false;
    QtConcurrent::run(DocumentThreads::pool(), [&] {
        writer = QThread::currentThread();
        written = ExportFileWriter::writePdf(dir.filePath("export.pdf"), longHtml());
    }).waitForFinished();
    QVERIFY(written);
    QVERIFY(writer);
    QVERIFY(writer != QThread::currentThread());
    QTRY_VERIFY(!writer || writer->isFinished());
}

QTEST_MAIN(TestExportFiles)
#include "tst_exportfiles.moc"
