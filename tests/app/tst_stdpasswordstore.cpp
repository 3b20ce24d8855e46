#include "TestSupport.h"
#include "settings/Configurations.h"
#include "settings/StdPasswordStore.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QtConcurrent>
#include <QtTest>

// The template password against the real secret service: run under scripts/with-keyring (a
// private D-Bus session with an unlocked keyring), as ./test.sh does.
namespace {

const char *const childMarker = "LW_TEST_WITHOUT_SECRET_SERVICE";

QSettings &store() {
    return Configurations::instance().settings();
}

// Every byte the settings directory holds, to prove that no password landed in a file.
QByteArray allSettingsBytes() {
    store().sync();
    return LwTest::isolatedSettingsBytes();
}

QString readWithFreshStore(int *result = nullptr) {
    StdPasswordStore fresh;
    QString password;
    const int rc = fresh.read(&password);
    if (result != nullptr)
        *result = rc;
    return password;
}

} // namespace

class TestStdPasswordStore : public QObject {
    Q_OBJECT

private:
    bool m_child = qEnvironmentVariableIsSet(childMarker);
    bool m_reachable = false;

private slots:
    void initTestCase() {
        LwTest::isolateSettings();
        StdPasswordStore probe;
        m_reachable = probe.remove() == StdPasswordStore::ResultOk && probe.isPersistent();
    }

    void init() {
        if (m_child && !QByteArray(QTest::currentTestFunction()).startsWith("child"))
            QSKIP("only the cases without a secret service run in the child");
        if (!m_child && QByteArray(QTest::currentTestFunction()).startsWith("child"))
            QSKIP("runs in a child process without a secret service");
        if (!m_child && !m_reachable &&
            QByteArray(QTest::currentTestFunction()) != "sessionOnlyWithoutSecretService")
            QSKIP("no secret service: run under scripts/with-keyring");
        store().clear();
        Configurations::instance().passwordStore().remove();
    }

    void storeRoundTrip_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << QStringLiteral("Start123");
        QTest::newRow("umlauts and specials") << QStringLiteral("Tür+&=#%;' öffnen €");
        QTest::newRow("long") << QString(300, QLatin1Char('k'));
    }
    void storeRoundTrip() {
        QFETCH(QString, password);
        StdPasswordStore writer;
        QCOMPARE(writer.write(password), int(StdPasswordStore::ResultOk));
        QVERIFY(writer.isPersistent());

        // A new store object has no memory of its own: the value comes from the service.
        int result = -1;
        QCOMPARE(readWithFreshStore(&result), password);
        QCOMPARE(result, int(StdPasswordStore::ResultOk));
        // No insecure fallback file anywhere in the settings location.
        QVERIFY(!allSettingsBytes().contains(password.toUtf8()));
    }

    void emptyPasswordRemovesTheEntry() {
        StdPasswordStore writer;
        QCOMPARE(writer.write(QStringLiteral("Vorher123")), int(StdPasswordStore::ResultOk));
        QCOMPARE(writer.write(QString()), int(StdPasswordStore::ResultOk));
        int result = -1;
        QCOMPARE(readWithFreshStore(&result), QString());
        QCOMPARE(result, int(StdPasswordStore::ResultOk));
        // Removing what is not there is no error.
        QCOMPARE(writer.remove(), int(StdPasswordStore::ResultOk));
    }

    void templateKeepsItsPasswordInTheStore() {
        StdRights rights;
        rights.rights[1] = {2, 3};
        rights.password = QStringLiteral("Initial#2024");
        Configurations &c = Configurations::instance();
        c.saveStdRights(rights);

        QVERIFY(c.passwordStore().isPersistent());
        QCOMPARE(readWithFreshStore(), rights.password);
        QVERIFY(!allSettingsBytes().contains("Initial#2024"));
        const StdRights read = c.readStdRights();
        QCOMPARE(read.password, rights.password);
        QCOMPARE(read.rights[1], (QList<int>{2, 3}));

        // Saving without a password clears the stored one.
        rights.password.clear();
        c.saveStdRights(rights);
        QCOMPARE(readWithFreshStore(), QString());
        QCOMPARE(c.readStdRights().password, QString());
    }

    void passwordFromAnOlderVersionMovesIntoTheStore() {
        store().setValue(QStringLiteral("stdRights/stdPasswd"), QStringLiteral("AltesPw+1"));
        store().setValue(QStringLiteral("stdRights/7_1"), QStringLiteral("1"));
        store().sync();
        QVERIFY(allSettingsBytes().contains("AltesPw+1"));

        const StdRights rights = Configurations::instance().readStdRights();
        QCOMPARE(rights.password, QStringLiteral("AltesPw+1"));
        QCOMPARE(rights.rights[0], QList<int>{7});
        QVERIFY(!store().contains(QStringLiteral("stdRights/stdPasswd")));
        QVERIFY(!allSettingsBytes().contains("AltesPw+1"));
        QCOMPARE(readWithFreshStore(), QStringLiteral("AltesPw+1"));
        // The rest of the template stays where it was.
        QCOMPARE(store().value(QStringLiteral("stdRights/7_1")).toString(), QStringLiteral("1"));
    }

    // A worker thread hands its request to the application thread and waits for it there.
    void accessFromAWorkerThread() {
        StdPasswordStore shared;
        QFuture<QString> reader = QtConcurrent::run([&shared] {
            shared.write(QStringLiteral("vomWorker1"));
            QString password;
            shared.read(&password);
            return password;
        });
        QTRY_VERIFY_WITH_TIMEOUT(reader.isFinished(), 60000);
        QCOMPARE(reader.result(), QStringLiteral("vomWorker1"));
        QVERIFY(shared.isPersistent());
    }

    // Without a session bus the credential store fails at once; this runs the child cases in
    // a process whose bus address leads nowhere.
    void sessionOnlyWithoutSecretService() {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childMarker), QStringLiteral("1"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=/nonexistent/lw-no-bus"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("childSessionOnly"), QStringLiteral("childMigrationKeepsKey")});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 output.constData());
        QVERIFY2(output.contains("PASS   : TestStdPasswordStore::childSessionOnly()") &&
                     output.contains("PASS   : TestStdPasswordStore::childMigrationKeepsKey()"),
                 output.constData());
    }

    void childSessionOnly() {
        StdPasswordStore session;
        QCOMPARE(session.write(QStringLiteral("NurJetzt1")),
                 int(StdPasswordStore::ResultSessionOnly));
        QVERIFY(!session.isPersistent());
        QString password;
        QCOMPARE(session.read(&password), int(StdPasswordStore::ResultSessionOnly));
        QCOMPARE(password, QStringLiteral("NurJetzt1"));
        // Kept by this object only: nothing was written anywhere.
        QCOMPARE(readWithFreshStore(), QString());
        QVERIFY(!allSettingsBytes().contains("NurJetzt1"));

        // The template works for the session and still keeps the password out of the file.
        StdRights rights;
        rights.rights[0] = {1};
        rights.password = QStringLiteral("Vorlage#99");
        Configurations &c = Configurations::instance();
        c.saveStdRights(rights);
        QVERIFY(!c.passwordStore().isPersistent());
        QCOMPARE(c.readStdRights().password, QStringLiteral("Vorlage#99"));
        QVERIFY(!allSettingsBytes().contains("Vorlage#99"));

        QCOMPARE(session.remove(), int(StdPasswordStore::ResultSessionOnly));
        QCOMPARE(session.read(&password), int(StdPasswordStore::ResultSessionOnly));
        QCOMPARE(password, QString());
    }

    // With no store to move it to, an old password stays in the file rather than being lost.
    void childMigrationKeepsKey() {
        store().setValue(QStringLiteral("stdRights/stdPasswd"), QStringLiteral("AltesPw+2"));
        const StdRights rights = Configurations::instance().readStdRights();
        QCOMPARE(rights.password, QStringLiteral("AltesPw+2"));
        QCOMPARE(store().value(QStringLiteral("stdRights/stdPasswd")).toString(),
                 QStringLiteral("AltesPw+2"));
    }
};

QTEST_GUILESS_MAIN(TestStdPasswordStore)
#include "tst_stdpasswordstore.moc"
