#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// The URL of one lock API request: "http://" for port 80, else "https://", then host, ":",
// port and "/lockwarden2.api". Every query key and value is percent-encoded in full, so that
// "+", "&", "=", "#", "%", ";", quotes, spaces and umlauts reach the box unchanged.
class LwRequestUrl {
public:
    using Items = QList<QPair<QString, QString>>;

    // With `items` empty the URL has no query at all; otherwise "session" comes first, followed
    // by the items in order.
    static QUrl build(const QString &host, int port, const QString &session, const Items &items);
};
