#pragma once

#include <QString>

class QCoreApplication;
class QLocale;

// The language of the console's user interface: German, the source language of every text, or
// English. It is chosen once at start-up, before the first window is built: the "language"
// setting when it names one of the two, else the system locale.
class Language {
public:
    static constexpr const char *german = "de";
    static constexpr const char *english = "en";

    // "de" or "en". The setting wins when it is "de" or "en"; otherwise a German locale and
    // the C/POSIX locale (which names no language) give German, every other locale English.
    static QString choose(const QString &setting, const QLocale &system);

    // Installs the console's translation for `language` and Qt's own texts (file dialog
    // buttons and the like) in that language, as far as they are found. German needs no
    // translation of the console's texts. Returns false when a file the language needs is
    // missing; the console then shows those texts in its source language.
    static bool install(QCoreApplication &app, const QString &language);

    // The language installed last, "de" when none was (the texts are then the German source).
    static QString current();
};
