#include "settings/SecretString.h"

#include <QtTest>

class TestSecretString : public QObject {
    Q_OBJECT

private slots:
    // The characters are overwritten where they are: no copy is made and wiped instead.
    void wipeOverwritesInPlace() {
        QString text = QString::fromUtf8("Tresor-2024 äöü");
        const QChar *buffer = text.constData();
        const qsizetype size = text.size();
        SecretString::wipe(text);
        QCOMPARE(text.constData(), buffer);
        QCOMPARE(text.size(), size);
        QCOMPARE(text, QString(size, QChar(0)));
    }

    // A buffer shared with another string is still in use there (a lock system's login data,
    // say): it must stay intact.
    void wipeLeavesSharedBuffersAlone() {
        const QString other = QString::fromUtf8("Tresor-2024");
        QString text = other;
        SecretString::wipe(text);
        QCOMPARE(other, QStringLiteral("Tresor-2024"));
        QCOMPARE(text, QStringLiteral("Tresor-2024"));
    }

    // Replacing the secret overwrites only the holder's own buffer: the string it was set from
    // and every copy handed out earlier keep their value.
    void replacingKeepsSourcesAndCopies() {
        const QString typed = QString::fromUtf8("Alt+Wort&1");
        SecretString secret;
        QVERIFY(secret.isEmpty());
        secret = typed;
        const QString handedOut = secret;
        // Each reader gets a buffer of its own, so the holder's buffer stays unshared and can
        // be overwritten.
        const QString again = secret;
        QVERIFY(again.constData() != handedOut.constData());
        secret = QString::fromUtf8("Neu=Wort#2");
        QCOMPARE(typed, QStringLiteral("Alt+Wort&1"));
        QCOMPARE(handedOut, QStringLiteral("Alt+Wort&1"));
        QCOMPARE(QString(secret), QStringLiteral("Neu=Wort#2"));
        secret = QString();
        QVERIFY(secret.isEmpty());
        QCOMPARE(handedOut, QStringLiteral("Alt+Wort&1"));
    }
};

QTEST_GUILESS_MAIN(TestSecretString)
#include "tst_secretstring.moc"
