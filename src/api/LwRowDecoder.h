#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Decodes the row fragment of a GETROWS reply: an XML fragment with one element per row and one
// child element per column. Tag names are not looked at; only element nodes count.
class LwRowDecoder {
public:
    // Rows of `fragment` (wrapped in a "<data>" root before parsing). A fragment that is not
    // well-formed gives no rows at all and `ok` false.
    static QList<QStringList> decode(const QString &fragment, bool *ok = nullptr);
};
