#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The network managers shared by every lock API client of one thread: created on first use,
// deleted when the thread finishes (when the application object goes, for the main thread).
//
// Qt runs the HTTP traffic of each QNetworkAccessManager on a thread of its own, so one manager
// per client would give a fleet of 300 lock systems 300 extra threads. The clients of a thread
// share one manager instead.
//
// A manager keeps connections alive per scheme, host and port, and a TLS connection accepted
// because its certificate matched a stored pin carries that decision with it: later requests
// over it are not checked again, and even a reconnect of the same cached connection accepts the
// same certificate without asking. So the pool remembers, per manager and origin, the pin under
// which a connection was accepted, and sends a request only through a manager whose connections
// to that origin were accepted under the pin stored now, or that has none. When the pin of an
// origin changes or is removed, its requests move to another manager (a new one if no other
// fits), while every other origin keeps its connections where they are.
class LwNetworkPool : public QObject {
    Q_OBJECT
public:
    // The pool of the calling thread.
    static LwNetworkPool *forCurrentThread();

    ~LwNetworkPool() override;

    // Sends `request` as a GET. `pin` is the certificate pin (SHA-256, hex) stored for the
    // request's host and port at this moment, empty when there is none. The reply's parent is
    // its manager; the caller deletes the reply.
    QNetworkReply *get(const QNetworkRequest &request, const QByteArray &pin);

    // Records that the manager of `reply` accepted a connection to the reply's origin because
    // the peer certificate matched `pin` (not empty).
    void notePinnedConnection(QNetworkReply *reply, const QByteArray &pin);

    // Managers this pool holds: 1 until a pin of an origin with a kept connection changed.
    int managerCount() const { return static_cast<int>(m_managers.size()); }

private:
    struct Manager {
        QNetworkAccessManager *manager = nullptr;
        // origin → pin its connections were accepted under; kConflict once there were two.
        QHash<QString, QByteArray> pins;
    };

    explicit LwNetworkPool(QObject *parent);
    QNetworkAccessManager *managerFor(const QString &origin, const QByteArray &pin);
    QNetworkAccessManager *newManager();

    std::vector<Manager> m_managers;
};
