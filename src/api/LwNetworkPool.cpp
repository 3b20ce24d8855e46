#include "LwNetworkPool.h"

#include "util/Utils.h"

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
    entry.age.start();
    m_managers.push_back(entry);
    ++m_created;
    return entry.manager;
}

QNetworkAccessManager *LwNetworkPool::managerFor(const QString &origin, const QByteArray &pin) {
    for (const Manager &entry : m_managers) {
        if (entry.retired) {
            continue;
        }
        const auto accepted = entry.pins.constFind(origin);
        if (accepted == entry.pins.cend() || *accepted == pin) {
            return entry.manager;
        }
    }
    // Every manager holds connections to `origin` accepted under another pin (or a pin that is
    // gone), or is retired: a new one starts with a fresh handshake that is checked against
    // `pin`.
    return newManager();
}

QNetworkAccessManager *LwNetworkPool::plainManager() {
    for (const Manager &entry : m_managers) {
        if (!entry.retired) {
            return entry.manager;
        }
    }
    return newManager();
}

void LwNetworkPool::retireOld() {
    const qint64 lifetime = Utils::scaledMs(m_lifetimeMs);
    for (std::size_t i = m_managers.size(); i-- > 0;) {
        Manager &entry = m_managers[i];
        if (!entry.retired && entry.age.elapsed() >= lifetime) {
            entry.retired = true;
            deleteIfDrained(i);
        }
    }
}

void LwNetworkPool::deleteIfDrained(std::size_t index) {
    Manager &entry = m_managers[index];
    if (!entry.retired || entry.replies > 0) {
        return;
    }
    // Its kept connections and their TLS state go with it.
    entry.manager->deleteLater();
    m_managers.erase(m_managers.begin() + static_cast<std::ptrdiff_t>(index));
}

void LwNetworkPool::replyGone(QNetworkAccessManager *manager) {
    for (std::size_t i = 0; i < m_managers.size(); ++i) {
        if (m_managers[i].manager == manager) {
            --m_managers[i].replies;
            deleteIfDrained(i);
            return;
        }
    }
}

QNetworkReply *LwNetworkPool::get(const QNetworkRequest &request, const QByteArray &pin) {
    retireOld();
    const QUrl url = request.url();
    QNetworkAccessManager *manager = isTls(url) ? managerFor(originOf(url), pin) : plainManager();
    // An idle connection is closed after a short while instead of the manager's two minutes:
    // the next check of a quiet box comes a minute later anyway, every kept connection holds
    // about 140 kB of buffers and TLS state (hundreds of megabytes across a fleet of
    // thousands), and a box serves only a few connections at once.
    QNetworkRequest sent(request);
    sent.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute,
                      idleConnectionSeconds);
    QNetworkReply *reply = manager->get(sent);
    for (Manager &entry : m_managers) {
        if (entry.manager == manager) {
            ++entry.replies;
            break;
        }
    }
    connect(reply, &QObject::destroyed, this, [this, manager] { replyGone(manager); });
    return reply;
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
