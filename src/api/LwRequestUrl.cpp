#include "LwRequestUrl.h"

namespace {

void appendPair(QByteArray &query, const QString &key, const QString &value) {
    if (!query.isEmpty()) {
        query += '&';
    }
    query += QUrl::toPercentEncoding(key);
    query += '=';
    query += QUrl::toPercentEncoding(value);
}

} // namespace

QUrl LwRequestUrl::build(const QString &host, int port, const QString &session,
                         const Items &items) {
    QByteArray text = port == 80 ? QByteArrayLiteral("http://") : QByteArrayLiteral("https://");
    if (host.contains(QLatin1Char(':'))) {
        text += '[' + host.toLatin1() + ']'; // IPv6 address
    } else {
        const QByteArray ace = QUrl::toAce(host);
        // A name that has no ASCII form is passed as it is; the request then fails on its own.
        text += ace.isEmpty() ? QUrl::toPercentEncoding(host) : ace;
    }
    text += ':' + QByteArray::number(port) + "/lockwarden2.api";
    if (!items.isEmpty()) {
        QByteArray query;
        appendPair(query, QStringLiteral("session"), session);
        for (const auto &item : items) {
            appendPair(query, item.first, item.second);
        }
        text += '?' + query;
    }
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}
