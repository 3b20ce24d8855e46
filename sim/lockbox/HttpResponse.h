#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// One HTTP response as the stand-in sends it.
struct HttpResponse {
    int status = 200;
    QByteArray contentType = "text/xml; charset=utf-8";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static HttpResponse text(int status, const QByteArray &body);
    static HttpResponse html(int status, const QByteArray &body);
    static HttpResponse redirect(const QByteArray &location);

    // Status line, headers and body, ready for the socket.
    QByteArray serialize(bool keepAlive, bool headOnly = false) const;
};
