// The language of the user interface: the choice from the "language" setting and the system
// locale, the setting as it lies in the store, and the translations installed for each language
// (the console's English from the resources, Qt's own texts from Qt's translations).
#include "TestSupport.h"
#include "settings/Configurations.h"
#include "settings/Language.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Only translators that are children of the application object are found. Cleanup calls this after
// every test, so one test's language never answers the next test's translate calls.
void removeTranslators() {
    QCoreApplication *app = QCoreApplication::instance();
    for (QTranslator *translator : app->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// Every (context, source, translation) of the English translation as checked in; plural
// entries give their first form.
struct Message {
    QString context;
    QString source;
    QString translation;
    // Set from the message's numerus="yes" attribute. Such entries take their text from the first
    // numerusform instead of the translation element.
    bool plural = false;
};

QList<Message> englishMessages() {
    // The path comes from the LW_SOURCE_DIR environment variable. An unopenable file yields an
    // empty list, which the size check in everyEnglishTextBuiltIn then rejects.
    QFile file(qEnvironmentVariable("LW_SOURCE_DIR") + "/translations/lockwarden_en.ts");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    // Only start elements matter. The last context name is remembered and copied into each message
    // that follows it.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if (name == u"name") {
            context = xml.readElementText();
        } else if (name == u"message") {
            // Starting a fresh Message clears the previous source and translation, so the
            // numerusform check below sees an empty translation again for each message.
            message = Message{context, {}, {}, xml.attributes().value("numerus") == u"yes"};
        } else if (name == u"source") {
            message.source = xml.readElementText();
        } else if (name == u"translation" && !message.plural) {
            message.translation = xml.readElementText();
            messages << message;
        } else if (name == u"numerusform" && message.translation.isEmpty()) {
            message.translation = xml.readElementText();
            messages << message;
        }
    }
    return messages;
}

} // namespace

class TestLanguage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void choose_data();
    void choose();
    void settingStored();
    void german();
    void english();
    void everyEnglishTextBuiltIn();
};

void TestLanguage::initTestCase() {
    // Isolation keeps setLanguage from writing into the user's real store.
    LwTest::isolateSettings();
}

void TestLanguage::cleanup() {
    removeTranslators();
}

void TestLanguage::choose_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    // The setting wins when, trimmed and case-folded, it is "de" or "en" (" EN " counts as "en").
    // Otherwise the locale decides: any German region and the C locale give "de", and every other
    // language gives "en".
    QTest::newRow("German locale") << ""
                                   << "de_DE"
                                   << "de";
    QTest::newRow("Austrian locale") << ""
                                     << "de_AT"
                                     << "de";
    QTest::newRow("Swiss German locale") << ""
                                         << "de_CH"
                                         << "de";
    QTest::newRow("C locale names no language") << ""
                                                << "C"
                                                << "de";
    QTest::newRow("English locale") << ""
                                    << "en_GB"
                                    << "en";
    QTest::newRow("French locale") << ""
                                   << "fr_FR"
                                   << "en";
    QTest::newRow("setting en over German locale") << "en"
                                                   << "de_DE"
                                                   << "en";
    QTest::newRow("setting de over English locale") << "de"
                                                    << "en_US"
                                                    << "de";
    QTest::newRow("setting written loosely") << " EN "
                                             << "de_DE"
                                             << "en";
    QTest::newRow("unknown setting follows locale (de)") << "fr"
                                                         << "de_DE"
                                                         << "de";
    QTest::newRow("unknown setting follows locale (en)") << "fr"
                                                         << "it_IT"
                                                         << "en";
}

void TestLanguage::choose() {
    QFETCH(QString, setting);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    // Passing a QLocale built from a name tests the choice without changing the process locale.
    QCOMPARE(Language::choose(setting, QLocale(locale)), expected);
}

void TestLanguage::settingStored() {
    Configurations &configurations = Configurations::instance();
    // An empty result means no value is stored, which leaves the choice to the locale.
    QCOMPARE(configurations.language(), QString()); // nothing stored: the locale decides
    configurations.setLanguage("en");
    QCOMPARE(configurations.language(), QString("en"));
    QCOMPARE(configurations.settings().value("language").toString(), QString("en"));
    configurations.setLanguage("de");
    // A stored "de" overrides an English locale once passed through choose.
    QCOMPARE(Language::choose(configurations.language(), QLocale("en_US")), QString("de"));
}

void TestLanguage::german() {
    // install returns true on success and makes current() report the installed language.
    QVERIFY(Language::install(*QCoreApplication::instance(), "de"));
    QCOMPARE(Language::current(), QString("de"));
    // The console's texts are the source, letter for letter; a count meets its noun in the
    // right form.
    QCOMPARE(QCoreApplication::translate("lwMessageBox", "Abbrechen"), QString("Abbrechen"));
    const struct {
        const char *context;
        const char *source;
        int count;
        QString shown;
    } counts[] = {
        {"FleetHealth", "%n Schlösser", 1, "1 Schloss"},
        {"FleetHealth", "%n Schlösser", 2, "2 Schlösser"},
        {"FleetHealth", "%n Anmeldung abgelehnt", 3, "3 Anmeldungen abgelehnt"},
        {"FleetHealth", "%n Zertifikat", 1, "1 Zertifikat"},
        {"AccessOverviewWindow", "Eingetragen in %1 von %n Schlössern", 1,
         "Eingetragen in %1 von 1 Schloss"},
        {"AuditViewer", "%1 von %n Einträgen", 1, "%1 von 1 Eintrag"},
        {"AuditViewer", "%1 von %n Einträgen", 0, "%1 von 0 Einträgen"},
    };
    // The fourth argument picks the plural form and fills %n, while %1 is left for a later arg()
    // call. For example, count 1 turns "%n Schlösser" into "1 Schloss", and count 0 keeps the
    // plural "Einträgen".
    for (const auto &count : counts)
        QCOMPARE(QCoreApplication::translate(count.context, count.source, nullptr, count.count),
                 count.shown);
    // Qt's own buttons in German.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Abbrechen"));
}

void TestLanguage::english() {
    QVERIFY(Language::install(*QCoreApplication::instance(), "en"));
    QCOMPARE(Language::current(), QString("en"));
    // The same German sources now map to English, and "%n Schlösser" picks its singular or plural
    // form from the count.
    QCOMPARE(QCoreApplication::translate("lwMessageBox", "Abbrechen"), QString("Cancel"));
    QCOMPARE(QCoreApplication::translate("SettingsTable", "Zeitverzögerung Schloss 1"),
             QString("Time delay lock 1"));
    QCOMPARE(QCoreApplication::translate("FleetHealth", "%n Schlösser", nullptr, 1),
             QString("1 lock system"));
    QCOMPARE(QCoreApplication::translate("FleetHealth", "%n Schlösser", nullptr, 3),
             QString("3 lock systems"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
}

void TestLanguage::everyEnglishTextBuiltIn() {
    // The translation in the resources is the one checked in: each entry comes back in English.
    const QList<Message> messages = englishMessages();
    // The size check stops an empty or unreadable file from passing with no entries checked.
    QVERIFY(messages.size() > 200);
    QVERIFY(Language::install(*QCoreApplication::instance(), "en"));
    for (const Message &m : messages) {
        // translate takes UTF-8 byte strings, so the context and source read from the XML are
        // converted back.
        const QByteArray context = m.context.toUtf8();
        const QByteArray source = m.source.toUtf8();
        // Plural entries are looked up with n = 1 to match the first form kept by englishMessages.
        // Non-plural entries pass -1, and their expected text is taken as is.
        const QString shown =
            QCoreApplication::translate(context, source, nullptr, m.plural ? 1 : -1);
        QString expected = m.translation;
        if (m.plural)
            expected.replace("%n", "1");
        // The failure message names the context and source, so the entry that differs can be found
        // in the file.
        QVERIFY2(shown == expected, qPrintable(m.context + ": " + m.source + " -> " + shown));
    }
}

// As in the other tests, no display is needed.
QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
