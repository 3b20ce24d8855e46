// Request cycle of the lock API client: sending, waiting, watchdog, retries, certificate trust
// and the hand-over of requests from other threads.
#include "LwTcpApi.h"

#include "LwApiLog.h"
#include "LwNetworkPool.h"
#include "LwRequestUrl.h"
#include "app/Configurations.h"
#include "util/Utils.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>

namespace {

// Marks a reply whose peer certificate was refused.
constexpr char kCertRefused[] = "lwCertRefused";

// One-shot signal from the client's thread to a thread that handed it a job.
struct Handoff {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;

    void signal() {
        {
            std::lock_guard locker(mutex);
            done = true;
        }
        cv.notify_all();
    }
    void wait() {
        std::unique_lock locker(mutex);
        cv.wait(locker, [this] { return done; });
    }
};

// Signals the hand-off when the queued job is destroyed: after it ran, or when it was dropped
// because the client went away first.
class HandoffNotifier {
public:
    explicit HandoffNotifier(std::shared_ptr<Handoff> handoff) : m_handoff(std::move(handoff)) {}
    ~HandoffNotifier() { m_handoff->signal(); }
    HandoffNotifier(const HandoffNotifier &) = delete;
    HandoffNotifier &operator=(const HandoffNotifier &) = delete;

private:
    std::shared_ptr<Handoff> m_handoff;
};

} // namespace

LwTcpApi::LwTcpApi() {
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &LwTcpApi::update);
    m_timer->start(Utils::scaledMs(1000));
}

LwTcpApi::~LwTcpApi() {
    m_timer->stop();
    dropReply(true);
}

// --- threads ---------------------------------------------------------------------------------

bool LwTcpApi::onOwnThread() const {
    return QThread::currentThread() == thread();
}

void LwTcpApi::runOnOwnThread(std::function<void()> fn) {
    if (onOwnThread()) {
        fn();
        return;
    }
    auto handoff = std::make_shared<Handoff>();
    auto notifier = std::make_shared<HandoffNotifier>(handoff);
    QMetaObject::invokeMethod(
        this, [fn = std::move(fn), notifier]() { fn(); }, Qt::QueuedConnection);
    notifier.reset();
    handoff->wait();
}

void LwTcpApi::acquireSlot() {
    if (!onOwnThread()) {
        m_slot.acquire();
        return;
    }
    // The client's thread keeps its event loop turning while another thread holds the slot:
    // that thread's requests are sent from here.
    for (;;) {
        QEventLoop loop;
        connect(this, &LwTcpApi::operationSlotFreed, &loop, &QEventLoop::quit);
        if (m_slot.tryAcquire()) {
            return;
        }
        loop.exec();
    }
}

void LwTcpApi::releaseSlot() {
    if (m_slot.release()) {
        emit operationSlotFreed(QPrivateSignal());
    }
}

// --- sending ---------------------------------------------------------------------------------

void LwTcpApi::dropReply(bool abort) {
    if (!m_reply) {
        return;
    }
    QNetworkReply *reply = m_reply;
    m_reply.clear();
    disconnect(reply, nullptr, this, nullptr);
    if (abort) {
        reply->abort();
    }
    reply->deleteLater();
}

void LwTcpApi::sendRequest(const QueryItems &items) {
    runOnOwnThread([this, items] { sendNow(items); });
}

void LwTcpApi::sendNow(const QueryItems &items) {
    dropReply(false);
    const LwStatusValues values = m_status.values();
    const QUrl url =
        LwRequestUrl::build(values.login.host, values.login.port, values.session, items);
    {
        std::lock_guard locker(m_mutex);
        m_url = url;
    }
    // Certificates are verified; one that does not verify is accepted only when it matches the
    // stored pin (onSslErrors). The pool sends the request through a manager whose kept
    // connections to this box were accepted under the pin stored now, if under any.
    QNetworkRequest request(url);
    const QByteArray pin = values.login.port == 80
                               ? QByteArray()
                               : Configurations::instance()
                                     .trustedCertificate(values.login.host, values.login.port)
                                     .toLower();
    QNetworkReply *reply = LwNetworkPool::forCurrentThread()->get(request, pin);
    m_reply = reply;
    connect(reply, &QNetworkReply::finished, this, &LwTcpApi::httpFinished);
    connect(reply, &QNetworkReply::sslErrors, this,
            [this, reply](const QList<QSslError> &errors) { onSslErrors(reply, errors); });
}

void LwTcpApi::issue(int kind, const QueryItems &items, bool clearRows) {
    runOnOwnThread([this, kind, items, clearRows] {
        if (clearRows) {
            std::lock_guard locker(m_mutex);
            m_db.rows.clear();
        }
        m_pending.store(kind);
        sendNow(items);
    });
}

void LwTcpApi::finishRequest() {
    {
        std::lock_guard locker(m_mutex);
        m_pending.store(LW_API_HTTP_IDLE);
    }
    m_requestDone.notify_all();
    emit requestFinished();
}

int LwTcpApi::waitForReply(int seconds) {
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(Utils::scaledMs(qint64(seconds) * 1000));
    if (onOwnThread()) {
        // Keep the event loop turning; return as soon as the awaited reply was handled.
        while (m_pending.load() != LW_API_HTTP_IDLE) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                break;
            }
            QEventLoop loop;
            QTimer limit;
            limit.setSingleShot(true);
            connect(this, &LwTcpApi::requestFinished, &loop, &QEventLoop::quit);
            connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
            limit.start(static_cast<int>(left));
            loop.exec();
        }
    } else {
        std::unique_lock locker(m_mutex);
        m_requestDone.wait_until(locker, deadline,
                                 [this] { return m_pending.load() == LW_API_HTTP_IDLE; });
    }
    return m_pending.load() == LW_API_HTTP_IDLE ? 0 : LW_STATE_TIMEOUT;
}

// --- connection chain ------------------------------------------------------------------------

void LwTcpApi::resetConnection(const LwLoginData *newLogin) {
    m_started = true;
    m_watchdogTicks = 0;
    m_status.write([&](LwStatusValues &v) {
        if (newLogin) {
            v.login = *newLogin;
        }
        v.state = LW_STATE_OK;
        v.versionOk = false;
        v.ready = false;
    });
    m_status.m_owner.store(this);
    {
        std::lock_guard locker(m_mutex);
        m_untrustedCertificate = QSslCertificate();
    }
    m_pending.store(LW_API_HTTP_HARDWARECODE);
    sendNow({});
}

LwLockStatus *LwTcpApi::startConnect(const LwLoginData &login) {
    runOnOwnThread([this, login] { resetConnection(&login); });
    return &m_status;
}

LwLockStatus *LwTcpApi::reconnect() {
    SlotHold hold(this);
    runOnOwnThread([this] { resetConnection(nullptr); });
    waitForReply(120);
    return &m_status;
}

void LwTcpApi::requestHardwareInformation() {
    issue(LW_API_HTTP_HARDWAREINFORMATION, {{QStringLiteral("cmd"), QStringLiteral("9")}});
}

void LwTcpApi::requestLockConfiguration() {
    issue(LW_API_HTTP_GETLOCKCONFIGURATION, {{QStringLiteral("cmd"), QStringLiteral("10")}});
}

void LwTcpApi::login(const LwLoginData &login) {
    issue(LW_API_HTTP_LOGIN, {{QStringLiteral("password"), login.password},
                              {QStringLiteral("identnr"), QString::number(login.userNumber)},
                              {QStringLiteral("cmd"), QStringLiteral("11")}});
}

void LwTcpApi::giveUp() {
    m_retryCount = 0;
    m_status.write([](LwStatusValues &v) {
        v.ready = false;
        v.state = LW_STATE_ERROR;
    });
    m_status.changed = true;
    finishRequest();
}

void LwTcpApi::retryRequest() {
    if (!onOwnThread()) {
        runOnOwnThread([this] { retryRequest(); });
        return;
    }
    if (++m_retryCount > 10) {
        qCDebug(lcLwApi, "retries exhausted");
        giveUp();
        return;
    }
    switch (m_pending.load()) {
    case LW_API_HTTP_HARDWAREINFORMATION:
        requestHardwareInformation();
        break;
    case LW_API_HTTP_LOGIN:
        login(m_status.login());
        break;
    case LW_API_HTTP_GETLOCKCONFIGURATION:
        requestLockConfiguration();
        break;
    default:
        qCDebug(lcLwApi, "No retry Method!: %d", m_pending.load());
        giveUp();
        break;
    }
}

void LwTcpApi::update() {
    if (m_reply && m_pending.load() == LW_API_HTTP_IDLE) {
        dropReply(false);
    }
    const LwStatusValues v = m_status.values();
    if (!v.ready && v.state == LW_STATE_OK) {
        if (m_pending.load() == LW_API_HTTP_IDLE) {
            if (m_started) {
                qCDebug(lcLwApi, "Connect fehler! retry");
                resetConnection(nullptr);
                m_watchdogTicks = 0;
                ++m_watchdogTicks;
            }
        } else {
            ++m_watchdogTicks;
        }
    } else if (!v.ready && v.state == LW_STATE_ERROR) {
        // No usable answer (box down, connection dropped, garbage): tried again at the same
        // limit as a silent chain, so a box that comes back is found again. Refusals (login,
        // version, dual control, certificate) are left alone until the user acts.
        ++m_watchdogTicks;
    }
    if (m_watchdogTicks > 60) {
        qCDebug(lcLwApi, "Timeout while connecting? complete reconnect %d", m_pending.load());
        if (!m_reply) {
            qCDebug(lcLwApi, "no reply object");
        }
        dropReply(true);
        resetConnection(nullptr);
        m_watchdogTicks = 0;
        // The abandoned chain must not leave the tree showing the system online.
        m_status.changed = true;
    }
    m_lastPending = m_pending.load();
}

// --- certificate trust -----------------------------------------------------------------------

void LwTcpApi::onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors) {
    QSslCertificate certificate = reply->sslConfiguration().peerCertificate();
    for (const QSslError &error : errors) {
        if (!certificate.isNull()) {
            break;
        }
        certificate = error.certificate();
    }
    const LwLoginData login = m_status.login();
    const QByteArray pin =
        Configurations::instance().trustedCertificate(login.host, login.port).toLower();
    const QByteArray digest =
        certificate.isNull() ? QByteArray()
                             : certificate.digest(QCryptographicHash::Sha256).toHex().toLower();
    if (!pin.isEmpty() && digest == pin) {
        reply->ignoreSslErrors(errors); // exactly the errors of this pinned certificate
        // The connection now stays trusted for as long as it is kept: only under this pin.
        LwNetworkPool::forCurrentThread()->notePinnedConnection(reply, pin);
        return;
    }
    qCDebug(lcLwApi, "certificate of %s:%d not trusted (%lld errors)", qPrintable(login.host),
            login.port, static_cast<long long>(errors.size()));
    reply->setProperty(kCertRefused, true);
    std::lock_guard locker(m_mutex);
    m_untrustedCertificate = certificate;
}

QSslCertificate LwTcpApi::untrustedCertificate() const {
    std::lock_guard locker(m_mutex);
    return m_untrustedCertificate;
}

// --- accessors -------------------------------------------------------------------------------

int LwTcpApi::pendingRequest() const {
    return m_pending.load();
}

int LwTcpApi::lastRc() const {
    std::lock_guard locker(m_mutex);
    return m_lastRc;
}

QString LwTcpApi::lastData() const {
    std::lock_guard locker(m_mutex);
    return m_lastData;
}

QUrl LwTcpApi::lastUrl() const {
    std::lock_guard locker(m_mutex);
    return m_url;
}

DvSysConfStruct LwTcpApi::configRecord() const {
    std::lock_guard locker(m_mutex);
    return m_config;
}

// --- single requests -------------------------------------------------------------------------

bool LwTcpApi::checkSession(int seconds) {
    SlotHold hold(this);
    issue(LW_API_HTTP_CHECKSESSION, {{QStringLiteral("cmd"), QStringLiteral("12")}});
    const int waited = waitForReply(seconds);
    const int state = m_status.state();
    return waited != 0 || state == LW_STATE_SESSION_LOST || state == LW_STATE_ERROR;
}

void LwTcpApi::changePassword(qint64 persNumber, const QString &newPasswd) {
    SlotHold hold(this);
    if (checkSession(20)) {
        reconnect();
    }
    issue(LW_API_HTTP_CHANGEPASSWORD, {{QStringLiteral("newPasswd"), newPasswd},
                                       {QStringLiteral("persNumber"), QString::number(persNumber)},
                                       {QStringLiteral("cmd"), QStringLiteral("13")}});
}

int LwTcpApi::execDvSerial(bool async, int command, int userId) {
    SlotHold hold(this);
    QueryItems items{{QStringLiteral("cmd"), QStringLiteral("14")},
                     {QStringLiteral("dvcmd"), QString::number(command)}};
    if (command == 1) {
        items.append({QStringLiteral("userId"), QString::number(userId)});
    }
    if (async) {
        const int previous = lastRc();
        issue(LW_API_HTTP_DVSERIAL, items);
        return previous;
    }
    issue(LW_API_HTTP_DVSERIAL, items);
    if (waitForReply(60) != 0) {
        return -1;
    }
    return lastRc();
}

int LwTcpApi::getLockTime() {
    SlotHold hold(this);
    issue(LW_API_HTTP_STATE_GET_LOCK_TIME, {{QStringLiteral("cmd"), QStringLiteral("2")}});
    if (waitForReply(60) != 0) {
        return 0;
    }
    bool ok = false;
    const int seconds = lastData().toInt(&ok, 10);
    return ok ? seconds : 0;
}

int LwTcpApi::shortAdmission(const LockMember &member) {
    if (member.lockUser <= 0) {
        return LW_STATE_NO_PERMISSION;
    }
    SlotHold hold(this);
    const int lockTime = getLockTime();
    if (lockTime == 0) {
        return 1;
    }
    issue(LW_API_HTTP_STATE_SHORT_ADMINSSION,
          {{QStringLiteral("cmd"), QStringLiteral("4")},
           {QStringLiteral("id"), QString::number(member.lockUser)},
           {QStringLiteral("timestamp"), QString::number(lockTime)}});
    if (waitForReply(60) != 0) {
        return LW_STATE_TIMEOUT;
    }
    return lastRc();
}
