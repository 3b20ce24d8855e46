#include "LwNetworkPool.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QUrl>

namespace {

thread_local QPointer<LwNetworkPool> t_pool;

// Never equal to a pin (pins are hex digits): a manager with connections accepted under two
// different pins of one origin is not used for that origin again.
const QByteArray kConflict = QByteArrayLiteral("conflict");

bool isTls(const QUrl &url) {
    return url.scheme() == QLatin1String("https");
}

// Runs first in the application object's destructor, on the main thread: the managers go while
// the application still exists.
void deleteMainThreadPool() {
    delete t_pool.data();
}

QString originOf(const QUrl &url) {
    return url.host(QUrl::FullyEncoded) + QLatin1Char(':') + QString::number(url.port(443));
}

} // namespace

LwNetworkPool *LwNetworkPool::forCurrentThread() {
    if (t_pool) {
        return t_pool;
    }
    QThread *thread = QThread::currentThread();
    const QCoreApplication *app = QCoreApplication::instance();
    const bool mainThread = app && app->thread() == thread;
    auto *pool = new LwNetworkPool(nullptr);
    if (mainThread) {
        qAddPostRoutine(deleteMainThreadPool);
    } else {
        // Deleted on the finishing thread itself, where its managers live.
        connect(
            thread, &QThread::finished, pool, [pool] { delete pool; }, Qt::DirectConnection);
    }
    t_pool = pool;
    return pool;
}

LwNetworkPool::LwNetworkPool(QObject *parent) : QObject(parent) {
    newManager();
}

LwNetworkPool::~LwNetworkPool() = default; // the managers are children

QNetworkAccessManager *LwNetworkPool::newManager() {
    Manager entry;
    entry.manager = new QNetworkAccessManager(this);
    m_managers.push_back(entry);
    return entry.manager;
}

QNetworkAccessManager *LwNetworkPool::managerFor(const QString &origin, const QByteArray &pin) {
    for (const Manager &entry : m_managers) {
        const auto accepted = entry.pins.constFind(origin);
        if (accepted == entry.pins.cend() || *accepted == pin) {
            return entry.manager;
        }
    }
    // Every manager holds connections to `origin` accepted under another pin (or a pin that is
    // gone): a new one starts with a fresh handshake that is checked against `pin`.
    return newManager();
}

QNetworkReply *LwNetworkPool::get(const QNetworkRequest &request, const QByteArray &pin) {
    const QUrl url = request.url();
    QNetworkAccessManager *manager =
        isTls(url) ? managerFor(originOf(url), pin) : m_managers.front().manager;
    return manager->get(request);
}

void LwNetworkPool::notePinnedConnection(QNetworkReply *reply, const QByteArray &pin) {
    for (Manager &entry : m_managers) {
        if (entry.manager != reply->manager()) {
            continue;
        }
        const QString origin = originOf(reply->url());
        const auto accepted = entry.pins.constFind(origin);
        if (accepted == entry.pins.cend()) {
            entry.pins.insert(origin, pin);
        } else if (*accepted != pin) {
            entry.pins.insert(origin, kConflict);
        }
        return;
    }
}
