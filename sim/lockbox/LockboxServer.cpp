/*
 * Starts the process's boxes as shards and tears them down again. start loads the TLS certificate
 * and key when TLS is on, then startShards divides the box range among the shards. A single shard
 * starts on the calling thread. Several shards each start on a thread of their own while the
 * caller waits for all of them. The destructor deletes every shard on its own thread before
 * stopping the threads.
 */
#include "LockboxServer.h"

#include "LockboxShard.h"

#include <QFile>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslKey>
#include <QThread>

#include <algorithm>
#include <memory>
#include <mutex>

LockboxServer::LockboxServer(const SimOptions &options) : options_(options) {}

LockboxServer::~LockboxServer() {
    // threads_ is filled only when there are several shards, so shard i has a thread exactly when
    // i < threads_.size(). The blocking call deletes the shard there while that thread's event
    // loop still runs.
    for (size_t i = 0; i < shards_.size(); ++i) {
        LockboxShard *shard = shards_[i];
        if (i < threads_.size())
            QMetaObject::invokeMethod(
                shard, [shard] { delete shard; }, Qt::BlockingQueuedConnection);
        else
            delete shard;
    }
    // Threads quit only after their shards are gone, since the blocking deletes above need the
    // event loops running.
    for (const std::unique_ptr<QThread> &thread : threads_) {
        thread->quit();
        thread->wait();
    }
}

bool LockboxServer::loadTls(QString *error) {
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(options_.certFile);
    if (chain.isEmpty()) {
        *error = QStringLiteral("no certificate in %1").arg(options_.certFile);
        return false;
    }
    QFile keyFile(options_.keyFile);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read key %1").arg(options_.keyFile);
        return false;
    }
    const QByteArray pem = keyFile.readAll();
    // The PEM is tried as an RSA key first, then as an EC key.
    QSslKey key(pem, QSsl::Rsa);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec);
    if (key.isNull()) {
        *error = QStringLiteral("no usable private key in %1").arg(options_.keyFile);
        return false;
    }
    tls_ = QSslConfiguration::defaultConfiguration();
    tls_.setLocalCertificateChain(chain);
    tls_.setPrivateKey(key);
    tls_.setPeerVerifyMode(QSslSocket::VerifyNone); // clients present no certificate
    return true;
}

bool LockboxServer::start(QString *error) {
    if (options_.tls && !loadTls(error))
        return false;
    return startShards(error);
}

bool LockboxServer::startShards(QString *error) {
    // 1000 boxes give 4 shards and 499 give 1. 3000 would give 12, clamped to 8.
    const int shardCount = std::clamp(options_.boxes / boxesPerShard, 1, maxShards);
    for (int k = 0; k < shardCount; ++k) {
        // Integer split of the box range. 1001 boxes in 4 shards start at 0, 250, 500 and 750, and
        // the last shard takes 251.
        const int first = options_.boxes * k / shardCount;
        const int next = options_.boxes * (k + 1) / shardCount;
        shards_.push_back(new LockboxShard(options_, tls_, first, next - first));
    }
    if (shardCount == 1)
        return shards_.front()->start(error);

    // The shards open their databases and listen at the same time, each on its thread. What
    // they report is shared with them: a shard still starting outlives a give-up here.
    struct Started {
        QSemaphore done;
        std::mutex mutex;
        QStringList errors;
    };
    const auto started = std::make_shared<Started>();
    for (size_t k = 0; k < shards_.size(); ++k) {
        auto thread = std::make_unique<QThread>();
        thread->setObjectName(QStringLiteral("box shard %1").arg(k));
        thread->start();
        // The thread runs before the shard moves to it, and start is queued afterwards, so start
        // runs on the shard's own thread.
        shards_[k]->moveToThread(thread.get());
        threads_.push_back(std::move(thread));
        LockboxShard *shard = shards_[k];
        QMetaObject::invokeMethod(
            shard,
            [shard, started] {
                QString shardError;
                if (!shard->start(&shardError)) {
                    std::lock_guard locker(started->mutex);
                    started->errors.append(shardError);
                }
                started->done.release();
            },
            Qt::QueuedConnection);
    }
    constexpr int startLimitMs = 10 * 60 * 1000;
    // Waits until every shard has released once, whether it succeeded or not. A shard that hangs
    // makes this give up after ten minutes.
    if (!started->done.tryAcquire(int(shards_.size()), startLimitMs)) {
        *error = QStringLiteral("the boxes did not start within %1 s").arg(startLimitMs / 1000);
        return false;
    }
    std::lock_guard locker(started->mutex);
    if (!started->errors.isEmpty()) {
        *error = started->errors.first();
        return false;
    }
    return true;
}

QStringList LockboxServer::describe() const {
    QStringList lines;
    for (const LockboxShard *shard : shards_)
        lines += shard->description();
    return lines;
}
