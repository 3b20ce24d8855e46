/*
 * Serves HTTP/1.1 over keep-alive connections. Each socket's incoming bytes collect in m_buffers,
 * readRequests cuts complete request heads out of that buffer, and the method, path and query go
 * to the one handler given at construction. acceptConnections gives each new socket an empty
 * buffer and drops it on disconnect. send writes the handler's response with a matching
 * Content-Length. When the connection is to close, send drops the buffer first, so later reads on
 * that socket are ignored. Request bodies are skipped by their Content-Length and never read.
 */
#include "MiniHttpServer.h"

#include <QTcpSocket>

namespace {

// A request head larger than this is refused; the stand-in never needs more.
constexpr qsizetype MaxHeadSize = 256 * 1024;

// Any status not listed still gets a reason phrase, so 500 goes out as "HTTP/1.1 500 Error".
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Error";
    }
}

} // namespace

MiniHttpServer::MiniHttpServer(Handler handler, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)) {
    connect(&m_server, &QTcpServer::newConnection, this, &MiniHttpServer::acceptConnections);
}

bool MiniHttpServer::listen(const QHostAddress &address, quint16 port) {
    return m_server.listen(address, port);
}

void MiniHttpServer::acceptConnections() {
    // Drains every pending connection, because one newConnection signal can stand for several
    // sockets.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequests(socket); });
        // The socket is deleted later, not at once, because this lambda runs inside one of its own
        // signals.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void MiniHttpServer::readRequests(QTcpSocket *socket) {
    // A socket whose entry send() already removed for closing is ignored here, even if more bytes
    // arrive.
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end()) {
        return;
    }
    QByteArray &buffer = it.value();
    buffer += socket->readAll();

    // Loops so that several pipelined requests already in the buffer are all answered in one call.
    for (;;) {
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            // Only a head that is still unfinished is measured, so a complete head of any size is
            // still parsed.
            if (buffer.size() > MaxHeadSize) {
                send(socket, {431, "text/plain", "request head too large\n"}, true);
            }
            return;
        }
        const QByteArray head = buffer.left(headEnd);
        // Splitting on LF and trimming each line also strips the CR, so both CRLF and bare LF
        // heads parse.
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        qsizetype bodyLength = 0;
        bool close = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                continue;
            }
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                // A negative Content-Length becomes 0, and a non-numeric one also becomes 0
                // through toLongLong.
                bodyLength = qMax<qsizetype>(0, value.toLongLong());
            } else if (name == "connection" && value.toLower() == "close") {
                close = true;
            }
        }
        if (buffer.size() < headEnd + 4 + bodyLength) {
            return; // the body (ignored) has not fully arrived yet
        }
        // Drops the head, its blank line and the body, so the next pass starts at the next
        // request.
        buffer.remove(0, headEnd + 4 + bodyLength);

        if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.")) {
            send(socket, {400, "text/plain", "malformed request line\n"}, true);
            // This return, like the one after the close below, must stay: send() has removed this
            // socket's entry, so `buffer` no longer refers to a live value.
            return;
        }
        HttpRequest request;
        request.method = requestLine.at(0);
        const QByteArray target = requestLine.at(1);
        const qsizetype mark = target.indexOf('?');
        // For example, "GET /a?x=1 HTTP/1.1" gives path "/a" and query "x=1"; the method is passed
        // through unchecked.
        request.path = mark < 0 ? target : target.left(mark);
        request.query = mark < 0 ? QByteArray() : target.mid(mark + 1);
        send(socket, m_handler(request), close);
        if (close) {
            return;
        }
    }
}

void MiniHttpServer::send(QTcpSocket *socket, const HttpResponse &response, bool close) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     reasonPhrase(response.status) + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    out += response.body;
    socket->write(out);
    if (close) {
        m_buffers.remove(socket);
        // disconnectFromHost waits for the written response to be sent before closing the socket.
        socket->disconnectFromHost();
    }
}
