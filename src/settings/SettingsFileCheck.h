#pragma once

#include <QByteArray>
#include <QString>

// Guards the settings file before QSettings reads it. QSettings decodes a value written as
// "@Variant(…)" by deserialising it, and a damaged or hostile one can declare a container of
// billions of elements that is allocated at once: the process dies when it reads any key of
// that section. The console writes only numbers and strings, so such an entry is never its
// own; it is taken out of the file before the file is read, and the original file is kept.
class SettingsFileCheck {
public:
    // `ini` without the entries whose value, or one of whose list elements, reads as
    // "@Variant(…)" or "@DateTime(…)" (the two forms QSettings deserialises as a variant), in
    // any spelling the INI escapes allow (quotes, \x and octal escapes, continuation lines).
    // Anything else stays, also a text that merely contains the word ("Variant (Nord).csv").
    // `dropped` receives the number of entries taken out.
    static QByteArray withoutSerialisedVariants(const QByteArray &ini, int *dropped);

    // Cleans `fileName` in place. Returns the number of entries taken out (0: the file was
    // left untouched), or -1 when the file could not be rewritten. Before a rewrite the
    // original is copied to backupName(fileName).
    static int repair(const QString &fileName);
    static QString backupName(const QString &fileName);
};
