#pragma once

#include <QString>
#include <QStringList>

// The text form that search compares: Unicode NFKD with the combining marks dropped, case
// folded, "ß" as "ss". "Özdemir" becomes "ozdemir", "Weiß" "weiss", "Ⅸ" "ix".
class SearchFolding {
public:
    static QString fold(const QString &text);
    // The words of a folded text: runs of letters and digits; everything else separates them
    // ("(4712)" gives "4712", "Müller-Lüdenscheid" gives "muller" and "ludenscheid").
    static QStringList words(const QString &text);
    // What the user typed, folded and split into words.
    static QStringList queryWords(const QString &typed) { return words(fold(typed)); }
};
