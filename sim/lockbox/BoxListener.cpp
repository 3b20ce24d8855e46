/*
 * Accepts each connection on this box's port as a plain or TLS socket and announces it with
 * socketAccepted. Sockets are created without a parent, and nothing in this file deletes them once
 * the signal is emitted.
 */
#include "BoxListener.h"

#include <QSslSocket>

BoxListener::BoxListener(int boxIndex, bool tls, const QSslConfiguration &tlsConfiguration,
                         QObject *parent)
    : QTcpServer(parent), boxIndex_(boxIndex), tls_(tls), tlsConfiguration_(tlsConfiguration) {}

void BoxListener::incomingConnection(qintptr descriptor) {
    QTcpSocket *socket = nullptr;
    if (tls_) {
        auto *ssl = new QSslSocket;
        ssl->setSslConfiguration(tlsConfiguration_);
        // If the descriptor cannot be adopted, the socket is deleted and no signal is emitted.
        if (!ssl->setSocketDescriptor(descriptor)) {
            delete ssl;
            return;
        }
        ssl->startServerEncryption();
        socket = ssl;
    } else {
        socket = new QTcpSocket;
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
    }
    emit socketAccepted(socket, boxIndex_);
}
