// The row fragment of a GETROWS reply (the text of its "data" element): rows of column values.
#include "FuzzCheck.h"

#include "api/LwRowDecoder.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

// Character data that reads back as `text`: markup characters and the white space that XML
// would normalise are written as references.
QString escaped(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '\r':
            out += QStringLiteral("&#13;");
            break;
        case '\t':
            out += QStringLiteral("&#9;");
            break;
        case '\n':
            out += QStringLiteral("&#10;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString fragmentOf(const QList<QStringList> &rows) {
    QString out;
    for (const QStringList &row : rows) {
        out += QStringLiteral("<row>");
        for (const QString &value : row)
            out += QStringLiteral("<c>") + escaped(value) + QStringLiteral("</c>");
        out += QStringLiteral("</row>");
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString fragment =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    bool ok = false;
    const QList<QStringList> rows = LwRowDecoder::decode(fragment, &ok);
    if (!ok) {
        LW_FUZZ_CHECK(rows.isEmpty());
        return 0;
    }
    // Written back as a clean fragment, the rows decode to themselves.
    bool againOk = false;
    const QList<QStringList> again = LwRowDecoder::decode(fragmentOf(rows), &againOk);
    LW_FUZZ_CHECK(againOk);
    LW_FUZZ_CHECK(again == rows);
    return 0;
}
