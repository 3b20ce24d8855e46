#pragma once

#include "HttpRequestParser.h"

#include <QObject>
#include <QQueue>

class LockboxBox;
class QTcpSocket;
class QTimer;

// One client connection to a box (plain or TLS): reads requests, answers them in order with
// keep-alive, and carries out the box's fault decisions on the socket itself (delay, silence,
// drop). Deletes itself when the connection closes.
class HttpConnection : public QObject {
    Q_OBJECT
public:
    // Takes ownership of socket.
    HttpConnection(QTcpSocket *socket, LockboxBox *box, QObject *parent = nullptr);

    static constexpr int IdleTimeoutMs = 120 * 1000;

private:
    void readAvailable();
    void processNext();
    void send(const QByteArray &bytes, bool keepAlive);
    void close();
    // The peer is gone: counts an answer still held back as never received, then goes.
    void peerGone();

    QTcpSocket *socket_;
    LockboxBox *box_;
    HttpRequestParser parser_;
    QQueue<HttpRequest> queue_;
    QTimer *idle_;
    bool busy_ = false; // a request is being answered (delayed or silent)
    bool closing_ = false;
    bool gone_ = false;
};
