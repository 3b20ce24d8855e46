/*
 * Turns text into the form search compares. Pure ASCII is only lower-cased; other text goes
 * through NFKD, loses its combining marks and is case folded. words() then cuts the result into
 * runs of letters and digits.
 */
#include "SearchFolding.h"

QString SearchFolding::fold(const QString &text) {
    // Plain ASCII (most names and every number) needs no decomposition.
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toLower();
    // NFKD splits "Ö" into "O" and a combining diaeresis; the mark cases below drop the diaeresis,
    // leaving "o".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            continue;
        default:
            break;
        }
        // QChar::toCaseFolded maps one character to one, so the two-letter "ss" has to be appended
        // here.
        if (c == QChar(0x00DF) || c == QChar(0x1E9E)) { // ß and capital ẞ
            folded += QStringLiteral("ss");
            continue;
        }
        folded += c.toCaseFolded();
    }
    return folded;
}

QStringList SearchFolding::words(const QString &text) {
    QStringList found;
    qsizetype start = -1;
    // The loop runs to one past the end, so a word that reaches the end of the text is still
    // closed: "ab c" gives "ab" at i=2 and "c" at i=4.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool inWord = i < text.size() && text.at(i).isLetterOrNumber();
        if (inWord && start < 0) {
            start = i;
        } else if (!inWord && start >= 0) {
            found << text.mid(start, i - start);
            start = -1;
        }
    }
    return found;
}
