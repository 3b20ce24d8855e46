/*
 * Drives one client socket. Bytes go into the parser, complete requests wait in a queue, and
 * processNext answers them one at a time through the box, so responses leave in request order.
 * busy_ holds the queue while a delayed answer's timer runs, and holds it forever after a silent
 * one. closing_ stops all further reads and writes. The object ends through deleteLater: after an
 * abort, after a close, or when the peer disconnects.
 */
#include "HttpConnection.h"

#include "LockboxBox.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

HttpConnection::HttpConnection(QTcpSocket *socket, LockboxBox *box, QObject *parent)
    : QObject(parent), socket_(socket), box_(box), idle_(new QTimer(this)) {
    // With the socket as a child, it is destroyed together with this object when deleteLater runs.
    socket_->setParent(this);
    idle_->setSingleShot(true);
    idle_->setInterval(IdleTimeoutMs);
    connect(idle_, &QTimer::timeout, this, [this] {
        // A connection waiting for a silent answer stays open: that is the fault.
        if (!busy_)
            close();
    });
    connect(socket_, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
    connect(socket_, &QTcpSocket::disconnected, this, &HttpConnection::peerGone);
    connect(socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (socket_->state() == QAbstractSocket::UnconnectedState)
            peerGone();
    });
    idle_->start();
    // Bytes that arrived before readyRead was connected raise no new signal, so they are read on
    // the next event-loop turn.
    if (socket_->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &HttpConnection::readAvailable);
}

void HttpConnection::readAvailable() {
    if (closing_)
        return;
    parser_.feed(socket_->readAll());
    for (;;) {
        HttpRequest request;
        const HttpRequestParser::Result r = parser_.next(&request);
        if (r == HttpRequestParser::NeedMore)
            break;
        if (r == HttpRequestParser::Malformed) {
            // Answer what came before in order, then refuse and close.
            HttpRequest bad;
            // Method "!" marks the parse failure inside the queue. The parser answers Malformed to
            // every later call, so nothing is queued after this marker.
            bad.method = "!";
            bad.version = "HTTP/1.1";
            queue_.enqueue(bad);
            break;
        }
        queue_.enqueue(request);
    }
    // The timer restarts on every read, so only 120 s without traffic closes a connection, not 120
    // s of total connection time.
    idle_->start();
    processNext();
}

void HttpConnection::processNext() {
    while (!busy_ && !closing_ && !queue_.isEmpty()) {
        const HttpRequest request = queue_.dequeue();
        if (request.method == "!") {
            const HttpResponse r = HttpResponse::text(parser_.errorStatus(), "bad request\n");
            send(r.serialize(false), false);
            return;
        }
        // Whether the peer is on loopback decides, inside the box, whether control endpoints are
        // allowed.
        const bool loopback = socket_->peerAddress().isLoopback();
        const BoxAnswer answer = box_->handle(request, loopback);
        const bool keepAlive = request.keepAlive();
        const bool headOnly = request.method == "HEAD";
        switch (answer.kind) {
        case BoxAnswer::Silent:
            // busy_ is never cleared on this path, so requests queued behind this one stay
            // unanswered until the peer leaves.
            busy_ = true;
            return;
        case BoxAnswer::Drop:
            closing_ = true;
            socket_->abort();
            deleteLater();
            return;
        case BoxAnswer::Send:
            break;
        }
        // The response is serialized now, so a delayed answer sends it exactly as it stood when
        // the request was handled.
        const QByteArray bytes = answer.response.serialize(keepAlive, headOnly);
        if (answer.delayMs > 0) {
            // A precise timer: a coarse one may fire up to 5 % early on long delays.
            busy_ = true;
            QTimer::singleShot(answer.delayMs, Qt::PreciseTimer, this, [this, bytes, keepAlive] {
                busy_ = false;
                send(bytes, keepAlive);
                // Resumes with any requests that queued up while this answer was held back.
                processNext();
            });
            return;
        }
        send(bytes, keepAlive);
    }
}

void HttpConnection::send(const QByteArray &bytes, bool keepAlive) {
    if (closing_)
        return;
    socket_->write(bytes);
    idle_->start();
    if (!keepAlive)
        close();
}

void HttpConnection::peerGone() {
    if (gone_)
        return;
    gone_ = true;
    // A close begun on this side sets closing_ first, so only a peer leaving while an answer is
    // held back gets counted.
    if (busy_ && !closing_)
        box_->noteUnanswered();
    deleteLater();
}

void HttpConnection::close() {
    if (closing_)
        return;
    closing_ = true;
    queue_.clear();
    // Sends what is still buffered, then closes; disconnected() deletes this object.
    socket_->disconnectFromHost();
    // A socket that is already unconnected is deleted here, without waiting for disconnected().
    if (socket_->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
}
