/*
 * Splits a raw query string or form body on '&' into key/value pairs, form-decodes both parts and
 * keeps them in order with duplicates, so lookups return the first match; empty parts such as the
 * one in "a=1&&b=2" are skipped.
 */
#include "QueryItems.h"

namespace {

// Form decoding: "+" is a space, "%XX" the byte XX (so "%2B" is a plus sign).
QString decoded(QByteArray text) {
    // Plus signs become spaces before percent decoding, so "a+b%2Bc" gives "a b+c".
    text.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text));
}

} // namespace

QueryItems::QueryItems(const QByteArray &raw) {
    for (const QByteArray &part : raw.split('&')) {
        if (part.isEmpty())
            continue;
        // Only the first '=' splits a part: "q=a=b" gives key q and value "a=b". A part without
        // '=' becomes a key with an empty value.
        const qsizetype eq = part.indexOf('=');
        const QByteArray key = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        items_.append({decoded(key), decoded(value)});
    }
}

bool QueryItems::has(const QString &key) const {
    for (const auto &item : items_) {
        if (item.first == key)
            return true;
    }
    return false;
}

QString QueryItems::value(const QString &key) const {
    for (const auto &item : items_) {
        if (item.first == key)
            return item.second;
    }
    return {};
}
