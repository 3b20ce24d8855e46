#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// One parsed HTTP/1.1 request. Header names are stored in lower case.
struct HttpRequest {
    QByteArray method;
    QByteArray target; // as sent: path plus optional "?query"
    QByteArray path;   // percent-decoded path without the query
    QByteArray query;  // raw query text after "?", still percent-encoded
    bool hasQuery = false;
    QByteArray version; // "HTTP/1.1" or "HTTP/1.0"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &lowerName) const {
        for (const auto &h : headers) {
            if (h.first == lowerName)
                return h.second;
        }
        return {};
    }

    // HTTP/1.1 keeps the connection unless the client says "close"; HTTP/1.0 only when it asks.
    bool keepAlive() const {
        const QByteArray connection = header("connection").toLower();
        if (version == "HTTP/1.0")
            return connection.contains("keep-alive");
        return !connection.contains("close");
    }
};
