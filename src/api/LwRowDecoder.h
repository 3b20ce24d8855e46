#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Decodes the row fragment of a GETROWS reply: an XML fragment with one element per row and one
// child element per column. Tag names are not looked at; only element nodes count.
//
// The box writes every fragment in a plain form (rows of columns holding text, nothing else);
// such a fragment is read by a direct scan. Any other fragment, and anything unusual about it,
// goes to the general XML reader, which gives the same rows for the plain form.
class LwRowDecoder {
public:
    // Rows of `fragment` (wrapped in a "<data>" root before parsing). A fragment that is not
    // well-formed gives no rows at all and `ok` false.
    static QList<QStringList> decode(const QString &fragment, bool *ok = nullptr);
    // The same, read by the general XML reader alone.
    static QList<QStringList> readByXmlReader(const QString &fragment, bool *ok = nullptr);
};
