#include "QueryItems.h"

QueryItems::QueryItems(const QByteArray &raw) {
    for (const QByteArray &part : raw.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        const QByteArray key = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        items_.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                       QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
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
