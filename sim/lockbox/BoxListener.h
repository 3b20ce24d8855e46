#pragma once

#include <QSslConfiguration>
#include <QTcpServer>

class QTcpSocket;

// Listening socket of one box on one port, plain or TLS. Every accepted connection is handed
// out as a socket (a QSslSocket already in its server handshake for TLS).
class BoxListener : public QTcpServer {
    Q_OBJECT
public:
    BoxListener(int boxIndex, bool tls, const QSslConfiguration &tlsConfiguration,
                QObject *parent = nullptr);

    int boxIndex() const { return boxIndex_; }
    bool isTls() const { return tls_; }

signals:
    void socketAccepted(QTcpSocket *socket, int boxIndex);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    int boxIndex_;
    bool tls_;
    QSslConfiguration tlsConfiguration_;
};
