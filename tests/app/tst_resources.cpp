/*
 * Checks the compiled-in PNGs: each listed icon exists, decodes, is square between 32 and 64
 * pixels with alpha and loads as an icon; the logo is wide with transparent corners; and no two
 * PNGs share their bytes.
 */
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QtTest>

// Every icon path the console refers to resolves to a real picture.
class TestResources : public QObject {
    Q_OBJECT

private slots:
    void icon_data() {
        QTest::addColumn<QString>("path");
        const char *const paths[] = {
            ":/safe.png",
            ":/question.png",
            ":/ok.png",
            ":/error.png",
            ":/time.png",
            ":/key.png",
            ":/keys.png",
            ":/lock.png",
            ":/load.png",
            ":/write.png",
            ":/delete.png",
            ":/rights.png",
            ":/unify.png",
            ":/pdf.png",
            ":/settings.png",
            ":/Groups-Meeting-Dark.png",
            ":/calendar.png",
            ":/log.png",
            ":/browser.png",
            ":/refresh.png",
            ":/alert.png",
            ":/cross.png",
            ":/question2.png",
            ":/chgpass.png",
            ":/folder-shared-connect.png",
            ":/orvalis.png",
            ":/bulb.png",
            ":/exclamation-mark-blue-icon.png",
        };
        // Rows are named after their paths, so a failing row names the icon.
        for (const char *path : paths)
            QTest::newRow(path) << QString::fromLatin1(path);
    }
    void icon() {
        QFETCH(QString, path);
        // Checked before decoding, so a missing file and an undecodable one fail on different
        // lines.
        QVERIFY(QFile::exists(path));
        const QPixmap pixmap(path);
        QVERIFY(!pixmap.isNull());
        // Icons are small squares with transparency, large enough for tool buttons.
        QCOMPARE(pixmap.width(), pixmap.height());
        // For example 48 by 48 passes and 16 by 16 fails.
        QVERIFY2(pixmap.width() >= 32 && pixmap.width() <= 64, qPrintable(path));
        QVERIFY(pixmap.hasAlphaChannel());
        QVERIFY(!QIcon(path).isNull());
    }

    void logoIsWideAndTransparent() {
        const QImage logo(QStringLiteral(":/Lock_Warden_lang_TL_trans.png"));
        QVERIFY(!logo.isNull());
        // Strictly more than three times as wide as high: 400 by 100 passes, 300 by 100 fails.
        QVERIFY(logo.width() > 3 * logo.height());
        QVERIFY(logo.hasAlphaChannel());
        QCOMPARE(qAlpha(logo.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(logo.pixel(logo.width() - 1, logo.height() - 1)), 0);
    }

    // The pictures are distinct: no two paths were given the same file by mistake.
    void iconsAreDistinct() {
        // Keyed by the whole file contents, so duplicate bytes collide and the message names both
        // files.
        QHash<QByteArray, QString> seen;
        QDir root(QStringLiteral(":/"));
        const QStringList files = root.entryList({QStringLiteral("*.png")}, QDir::Files);
        // 29 is the 28 icon rows plus the logo, so no other PNG may sit in the resource root.
        QCOMPARE(files.size(), 29);
        for (const QString &name : files) {
            QFile file(QStringLiteral(":/") + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            QVERIFY2(!seen.contains(bytes), qPrintable(name + " = " + seen.value(bytes)));
            seen.insert(bytes, name);
        }
    }
};

// Not the GUI-less main, since QPixmap and QIcon need a GUI application.
QTEST_MAIN(TestResources)
#include "tst_resources.moc"
