#include "Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QString Language::choose(const QString &setting, const QLocale &system) {
    const QString wanted = setting.trimmed().toLower();
    if (wanted == QLatin1String(german) || wanted == QLatin1String(english))
        return wanted;
    const QLocale::Language language = system.language();
    if (language == QLocale::German || language == QLocale::C)
        return QString::fromLatin1(german);
    return QString::fromLatin1(english);
}

namespace {

// Set once at start-up, on the GUI thread, before any window reads it.
QString installed;

} // namespace

QString Language::current() {
    return installed.isEmpty() ? QString::fromLatin1(german) : installed;
}

bool Language::install(QCoreApplication &app, const QString &language) {
    installed = language;
    bool complete = true;
    // Qt's own texts: qtbase_de.qm / qtbase_en.qm from Qt's translations directory.
    auto *qt = new QTranslator(&app);
    if (qt->load(QStringLiteral("qtbase_") + language,
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
    } else {
        delete qt;
        complete = false;
    }
    // The console's own texts, built into the resources; in German only the plural forms of
    // texts with a count, the source texts being German.
    auto *own = new QTranslator(&app);
    if (own->load(QStringLiteral(":/i18n/lockwarden_") + language)) {
        QCoreApplication::installTranslator(own);
    } else {
        delete own;
        complete = false;
    }
    return complete;
}
