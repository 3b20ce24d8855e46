#pragma once

#include <QByteArray>
#include <QElapsedTimer>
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
//
// A manager also keeps, per origin, the TLS context of its kept connections, and that context
// stores every session ticket a box hands out (with the box's certificate) until the ticket
// expires, hours later. Every reconnect adds to it, so a fleet with boxes going up and down would
// grow by megabytes an hour. A manager therefore takes new requests only for a limited time
// (managerLifetimeMs, on the scaled time base); then a fresh one takes over and the old one is
// deleted, with all it kept, as soon as its last reply is gone.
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

    // Managers this pool holds: 1 until a pin of an origin with a kept connection changed or a
    // manager was retired while replies of it were still alive.
    int managerCount() const { return static_cast<int>(m_managers.size()); }

    static constexpr qint64 DefaultManagerLifetimeMs = 10 * 60 * 1000;
    // How long a connection is kept open without a request (seconds, real time).
    static constexpr int idleConnectionSeconds = 10;
    // How long a manager takes new requests (ms on the unscaled time base).
    void setManagerLifetimeMs(qint64 ms) { m_lifetimeMs = ms; }
    // Managers created by this pool so far.
    int managersCreated() const { return m_created; }

private:
    struct Manager {
        QNetworkAccessManager *manager = nullptr;
        // origin → pin its connections were accepted under; kConflict once there were two.
        QHash<QString, QByteArray> pins;
        QElapsedTimer age;
        int replies = 0; // replies of this manager not yet deleted
        bool retired = false;
    };

    explicit LwNetworkPool(QObject *parent);
    QNetworkAccessManager *managerFor(const QString &origin, const QByteArray &pin);
    QNetworkAccessManager *newManager();
    QNetworkAccessManager *plainManager();
    void retireOld();
    void replyGone(QNetworkAccessManager *manager);
    void deleteIfDrained(std::size_t index);

    std::vector<Manager> m_managers;
    qint64 m_lifetimeMs = DefaultManagerLifetimeMs;
    int m_created = 0;
};
