#include "LwRowDecoder.h"

#include <QXmlStreamReader>

QList<QStringList> LwRowDecoder::decode(const QString &fragment, bool *ok) {
    QList<QStringList> rows;
    QXmlStreamReader xml(QStringLiteral("<data>") + fragment + QStringLiteral("</data>"));
    xml.setNamespaceProcessing(false);
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2) {
                rows.append(QStringList());
            } else if (depth == 3) {
                rows.last().append(xml.readElementText(QXmlStreamReader::IncludeChildElements));
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    const bool good = !xml.hasError();
    if (ok) {
        *ok = good;
    }
    if (!good) {
        rows.clear();
    }
    return rows;
}
