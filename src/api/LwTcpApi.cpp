// Request cycle of the lock API client: sending, waiting, watchdog, retries, certificate trust
// and the hand-over of requests from other threads.
#include "LwTcpApi.h"

#include "LwApiLog.h"
#include "LwNetworkPool.h"
#include "LwRequestUrl.h"
#include "settings/Configurations.h"
#include "util/Utils.h"

#include <QCryptographicHash>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslError>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <utility>

namespace {

// Marks a reply whose peer certificate was refused, and one whose body grew too large.
constexpr char kCertRefused[] = "lwCertRefused";
constexpr char kTooLarge[] = "lwTooLarge";

// A hand-over to the client's thread: waits at most this long for the client's thread to run
// it (it runs at the next turn of that thread's event loop, unless the application quits).
constexpr int handoffLimitMs = 30000;

QDeadlineTimer limitOf(int seconds) {
    return QDeadlineTimer(Utils::scaledMs(qint64(seconds) * 1000));
}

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

// --- operations --------------------------------------------------------------------------------

namespace {

int slotCode(LwOperationSlot::Result result) {
    switch (result) {
    case LwOperationSlot::Taken:
        return 0;
    case LwOperationSlot::Busy:
        return LW_RC_BUSY;
    case LwOperationSlot::Quitting:
        break;
    }
    return LW_RC_ABANDONED;
}

} // namespace

LwTcpApi::SlotHold::SlotHold(LwTcpApi *api, int seconds)
    : m_api(api), m_code(slotCode(seconds > 0 ? api->m_slot.acquire(limitOf(seconds))
                                              : api->m_slot.tryAcquire())) {}

LwTcpApi::SlotHold::~SlotHold() {
    if (m_code == 0)
        m_api->m_slot.release();
}

LwTcpApi::Operation::Operation(LwTcpApi *api, int seconds)
    : m_api(api), m_code(slotCode(api->m_slot.acquire(limitOf(seconds)))) {}

LwTcpApi::Operation::~Operation() {
    if (m_code == 0)
        m_api->m_slot.release();
}

// --- threads ---------------------------------------------------------------------------------

bool LwTcpApi::onOwnThread() const {
    return QThread::currentThread() == thread();
}

bool LwTcpApi::runOnOwnThread(std::function<void()> fn) {
    if (Wait::quitting())
        return false;
    if (onOwnThread()) {
        fn();
        return true;
    }
    // Shared with the queued job: the job may run after this wait has given up.
    struct Handoff {
        Wait wait;
        std::atomic<bool> ran{false};
    };
    auto handoff = std::make_shared<Handoff>();
    QMetaObject::invokeMethod(
        this,
        [fn = std::move(fn), handoff]() {
            if (!Wait::quitting())
                fn();
            handoff->ran = true;
            handoff->wait.notify();
        },
        Qt::QueuedConnection);
    // The client's thread never waits on this one, so the hand-over ends quickly; this thread's
    // events wait meanwhile, as they would for a call made on the client's own thread.
    handoff->wait.until(
        QDeadlineTimer(handoffLimitMs), [&] { return handoff->ran.load(); }, nullptr,
        Wait::NoEvents);
    return handoff->ran.load() && !Wait::quitting();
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
    if (m_retired.load()) {
        finishRequest(false); // the box is not asked anything any more
        return;
    }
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
    if (m_closing.load())
        request.setRawHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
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
    // A box that never stops sending must not fill the memory: past the limit the reply is cut
    // off and handled as unusable.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
        if (received > maxReplyBytes || total > maxReplyBytes) {
            reply->setProperty(kTooLarge, true);
            reply->abort();
        }
    });
}

quint64 LwTcpApi::issue(int kind, const QueryItems &items,
                        const std::function<void(quint64)> &issued) {
    return start(kind, items, true, issued);
}

quint64 LwTcpApi::issueWhenIdle(int kind, const QueryItems &items) {
    return start(kind, items, false, {});
}

quint64 LwTcpApi::start(int kind, const QueryItems &items, bool replace,
                        const std::function<void(quint64)> &issued) {
    // Shared with the job: it may still run after a hand-over that gave up waiting.
    auto id = std::make_shared<std::atomic<quint64>>(0);
    const bool sent = runOnOwnThread(
        [this, kind, items, id, replace, issued] { *id = begin(kind, items, replace, issued); });
    return sent ? id->load() : 0;
}

quint64 LwTcpApi::begin(int kind, const QueryItems &items, bool replace,
                        const std::function<void(quint64)> &issued) {
    quint64 id = 0;
    quint64 replaced = 0;
    {
        // Decided on the client's thread, where every request starts: nothing can come in
        // between this look and the new request.
        std::lock_guard locker(m_mutex);
        if (!replace && (m_requestOpen || m_pending.load() != LW_API_HTTP_IDLE))
            return 0;
        // A new request: nothing of the one before may pass for its result.
        replaced = m_requestOpen ? m_requestId : 0;
        if (replaced != 0)
            noteEnded(replaced, false, LW_RC_NO_ANSWER);
        id = ++m_requestId;
        m_requestOpen = true;
        m_requestAnswered = false;
        m_requestRc = LW_RC_NO_ANSWER;
        m_requestData.clear();
        m_db = LwDbResult{LW_RC_NO_ANSWER, {}};
        if (kind == LW_API_HTTP_DVSERIAL || kind == LW_API_HTTP_STATE_SHORT_ADMINSSION ||
            kind == LW_API_HTTP_STATE_GET_LOCK_TIME) {
            m_lastRc = LW_RC_NO_ANSWER;
            m_lastData.clear();
        }
    }
    m_pending.store(kind);
    if (replaced != 0) {
        // A wait for the request this one replaced ends now. Nobody else waits for a request
        // to start: the caller waiting for this one is not woken before its answer.
        m_progress.notify();
        emit requestEnded(replaced, false, LW_RC_NO_ANSWER);
    }
    if (issued)
        issued(id);
    sendNow(items);
    return id;
}

LwTcpApi::RequestResult LwTcpApi::exchange(int kind, const QueryItems &items, int seconds,
                                           bool replace) {
    if (Wait::quitting())
        return {};
    if (onOwnThread())
        return awaitRequest(begin(kind, items, replace, {}), seconds);
    // Shared with the job: it may run after this wait has given up, and then sends nothing.
    struct Handover {
        std::atomic<quint64> id{0};
        std::atomic<bool> ran{false};
        std::atomic<bool> givenUp{false};
    };
    auto handover = std::make_shared<Handover>();
    QMetaObject::invokeMethod(
        this,
        [this, kind, items, replace, handover] {
            if (!handover->givenUp.load() && !Wait::quitting())
                begin(kind, items, replace, [&](quint64 id) { handover->id = id; });
            handover->ran = true;
            const quint64 id = handover->id.load();
            bool open = false;
            if (id != 0) {
                std::lock_guard locker(m_mutex);
                open = m_requestId == id && m_requestOpen;
            }
            // While the request is open its end wakes the caller; otherwise this does.
            if (!open)
                m_progress.notify();
        },
        Qt::QueuedConnection);
    const Wait::Result waited = m_progress.until(limitOf(seconds), [&] {
        const quint64 id = handover->id.load();
        if (id == 0)
            return handover->ran.load();
        std::lock_guard locker(m_mutex);
        return m_requestId != id || !m_requestOpen;
    });
    const quint64 id = handover->id.load();
    RequestResult result;
    if (id != 0 && takeResult(id, &result))
        return result;
    if (handover->ran.load() && (id == 0 || !requestOpen(id)))
        return result; // nothing sent, or replaced by another request
    if (waited == Wait::TimedOut)
        result.wait = LW_STATE_TIMEOUT;
    // Nobody waits for the request any more: it is not sent, or given up if it was.
    handover->givenUp = true;
    runOnOwnThread([this, handover] {
        const quint64 sent = handover->id.load();
        if (sent != 0 && requestOpen(sent)) {
            dropReply(true);
            finishRequest(false);
        }
    });
    return result;
}

bool LwTcpApi::requestOpen(quint64 id) const {
    std::lock_guard locker(m_mutex);
    return m_requestId == id && m_requestOpen;
}

bool LwTcpApi::takeResult(quint64 id, RequestResult *result) {
    std::lock_guard locker(m_mutex);
    if (m_requestId != id || m_requestOpen)
        return false;
    if (m_requestAnswered) {
        result->wait = 0;
        result->rc = m_requestRc;
        result->data = m_requestData;
        // The rows move to the caller: a copy kept here would hold every lock system's last
        // result (its rights rows) for the life of the client.
        result->db.dbResult = m_db.dbResult;
        result->db.rows = std::exchange(m_db.rows, {});
    }
    return true;
}

void LwTcpApi::sendStep(int kind, const QueryItems &items) {
    m_pending.store(kind);
    sendNow(items);
}

void LwTcpApi::finishRequest(bool answered) {
    quint64 ended = 0;
    int rc = LW_RC_NO_ANSWER;
    {
        std::lock_guard locker(m_mutex);
        m_pending.store(LW_API_HTTP_IDLE);
        ended = m_requestOpen ? m_requestId : 0;
        m_requestOpen = false;
        m_requestAnswered = answered;
        if (answered)
            rc = m_requestRc;
        if (ended != 0)
            noteEnded(ended, answered, rc);
    }
    m_progress.notify();
    emit requestFinished();
    if (ended != 0)
        emit requestEnded(ended, answered, rc);
}

void LwTcpApi::noteEnded(quint64 id, bool answered, int rc) {
    m_ended[m_endedNext] = EndedRequest{id, answered, rc};
    m_endedNext = (m_endedNext + 1) % m_ended.size();
}

bool LwTcpApi::endedRequest(quint64 request, bool *answered, int *rc) const {
    std::lock_guard locker(m_mutex);
    for (const EndedRequest &ended : m_ended) {
        if (request != 0 && ended.id == request) {
            *answered = ended.answered;
            *rc = ended.rc;
            return true;
        }
    }
    return false;
}

bool LwTcpApi::awaitEnded(quint64 request, QDeadlineTimer deadline, bool *answered, int *rc) {
    m_progress.until(deadline, [&] { return endedRequest(request, answered, rc); });
    return endedRequest(request, answered, rc);
}

void LwTcpApi::setRequestRc(int rc) {
    std::lock_guard locker(m_mutex);
    m_requestRc = rc;
}

LwTcpApi::RequestResult LwTcpApi::awaitRequest(quint64 id, int seconds, bool keepOnTimeout) {
    RequestResult result;
    if (id == 0)
        return result;
    const Wait::Result waited = m_progress.until(limitOf(seconds), [&] {
        std::lock_guard locker(m_mutex);
        return m_requestId != id || !m_requestOpen;
    });
    if (takeResult(id, &result))
        return result;
    {
        std::lock_guard locker(m_mutex);
        if (m_requestId != id)
            return result; // replaced by another request
    }
    if (waited == Wait::TimedOut) {
        result.wait = LW_STATE_TIMEOUT;
        if (keepOnTimeout)
            return result;
    }
    abandonRequest(id);
    return result;
}

void LwTcpApi::abandonRequest(quint64 id) {
    const auto abandon = [this, id] {
        {
            std::lock_guard locker(m_mutex);
            if (m_requestId != id || !m_requestOpen)
                return;
        }
        dropReply(true);
        finishRequest(false);
    };
    if (!runOnOwnThread(abandon) && onOwnThread())
        abandon(); // quitting: the request goes all the same
}

int LwTcpApi::waitForIdle(int seconds) {
    const Wait::Result waited = m_progress.until(
        limitOf(seconds), [this] { return m_pending.load() == LW_API_HTTP_IDLE; }, this);
    return waited == Wait::Done ? 0 : LW_STATE_TIMEOUT;
}

int LwTcpApi::waitForReply(int seconds) {
    return waitForIdle(seconds);
}

// --- connection chain ------------------------------------------------------------------------

quint64 LwTcpApi::resetConnection(const LwLoginData *newLogin) {
    if (m_retired.load())
        return 0;
    m_started = true;
    m_watchdogTicks = 0;
    showChainStarting(newLogin);
    m_status.m_owner.store(this);
    quint64 id;
    quint64 replaced = 0;
    {
        // The chain is a request of its own: whatever was in flight is replaced.
        std::lock_guard locker(m_mutex);
        m_untrustedCertificate = QSslCertificate();
        replaced = m_requestOpen ? m_requestId : 0;
        if (replaced != 0)
            noteEnded(replaced, false, LW_RC_NO_ANSWER);
        id = ++m_requestId;
        m_requestOpen = true;
        m_requestAnswered = false;
        m_requestRc = LW_RC_NO_ANSWER;
    }
    m_progress.notify();
    if (replaced != 0)
        emit requestEnded(replaced, false, LW_RC_NO_ANSWER);
    sendStep(LW_API_HTTP_HARDWARECODE, {});
    return id;
}

void LwTcpApi::showChainStarting(const LwLoginData *newLogin) {
    m_status.write([&](LwStatusValues &v) {
        if (newLogin)
            v.login = *newLogin;
        v.state = LW_STATE_OK;
        v.versionOk = false;
        v.ready = false;
    });
}

void LwTcpApi::setLogin(const LwLoginData &login) {
    m_status.write([&](LwStatusValues &v) { v.login = login; });
}

LwLockStatus *LwTcpApi::startConnect(const LwLoginData &login) {
    if (onOwnThread()) {
        resetConnection(&login);
        return &m_status;
    }
    // The status shows the new login and a chain under way at once; the chain itself starts
    // on the client's thread, before any request handed over after this.
    showChainStarting(&login);
    QMetaObject::invokeMethod(
        this,
        [this, login] {
            if (!Wait::quitting())
                resetConnection(&login);
        },
        Qt::QueuedConnection);
    return &m_status;
}

LwLockStatus *LwTcpApi::reconnect() {
    SlotHold hold(this, 120);
    if (!hold)
        return &m_status;
    auto id = std::make_shared<std::atomic<quint64>>(0);
    if (runOnOwnThread([this, id] { *id = resetConnection(nullptr); })) {
        // A chain that does not end in time is the watchdog's to restart.
        awaitRequest(id->load(), 120, true);
    }
    return &m_status;
}

void LwTcpApi::retire() {
    m_retired.store(true);
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_timer->stop();
            if (m_pending.load() != LW_API_HTTP_IDLE) {
                dropReply(true);
                finishRequest(false);
            }
        },
        Qt::QueuedConnection);
}

LwTcpApi::QueryItems LwTcpApi::loginItems(const LwLoginData &login) {
    return {{QStringLiteral("password"), login.password},
            {QStringLiteral("identnr"), QString::number(login.userNumber)},
            {QStringLiteral("cmd"), QStringLiteral("11")}};
}

LwTcpApi::QueryItems LwTcpApi::hardwareInformationItems() {
    return {{QStringLiteral("cmd"), QStringLiteral("9")}};
}

LwTcpApi::QueryItems LwTcpApi::lockConfigurationItems() {
    return {{QStringLiteral("cmd"), QStringLiteral("10")}};
}

LwTcpApi::QueryItems LwTcpApi::rowPageItems() {
    return {{QStringLiteral("cmd"), QStringLiteral("8")},
            {QStringLiteral("dbcmd"), QStringLiteral("2")}};
}

void LwTcpApi::requestHardwareInformation() {
    issue(LW_API_HTTP_HARDWAREINFORMATION, hardwareInformationItems());
}

void LwTcpApi::requestLockConfiguration() {
    issue(LW_API_HTTP_GETLOCKCONFIGURATION, lockConfigurationItems());
}

void LwTcpApi::login(const LwLoginData &login) {
    issue(LW_API_HTTP_LOGIN, loginItems(login));
}

void LwTcpApi::giveUp() {
    m_retryCount = 0;
    m_status.write([](LwStatusValues &v) {
        v.ready = false;
        v.state = LW_STATE_ERROR;
    });
    m_status.changed = true;
    finishRequest(false);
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
    // The same step again, as part of the same request.
    switch (m_pending.load()) {
    case LW_API_HTTP_HARDWAREINFORMATION:
        sendStep(LW_API_HTTP_HARDWAREINFORMATION, hardwareInformationItems());
        break;
    case LW_API_HTTP_LOGIN:
        sendStep(LW_API_HTTP_LOGIN, loginItems(m_status.login()));
        break;
    case LW_API_HTTP_GETLOCKCONFIGURATION:
        sendStep(LW_API_HTTP_GETLOCKCONFIGURATION, lockConfigurationItems());
        break;
    default:
        qCDebug(lcLwApi, "No retry Method!: %d", m_pending.load());
        giveUp();
        break;
    }
}

void LwTcpApi::update() {
    if (Wait::quitting() || m_retired.load()) {
        // Nothing is started or restarted any more; the request in flight is given up.
        m_timer->stop();
        if (m_pending.load() != LW_API_HTTP_IDLE) {
            dropReply(true);
            finishRequest(false);
        }
        return;
    }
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
    watchUnattendedRequest(v.ready);
    followTimeBase();
}

void LwTcpApi::watchUnattendedRequest(bool ready) {
    // A request that no operation waits on (a password change, a controller command sent to
    // every system) ends with the box's answer. One that never comes would hold off every
    // liveness check for good: it is given up after the longest wait for such an answer.
    quint64 open = 0;
    {
        std::lock_guard locker(m_mutex);
        open = m_requestOpen ? m_requestId : 0;
    }
    const quint64 unattended = ready && !m_slot.isHeld() ? open : 0;
    if (unattended == 0 || unattended != m_unattendedRequest) {
        m_unattendedRequest = unattended;
        m_unattendedTicks = 0;
        return;
    }
    if (++m_unattendedTicks > unattendedLimitTicks) {
        qCDebug(lcLwApi, "no answer to request kind %d, given up", m_pending.load());
        dropReply(true);
        finishRequest(false);
    }
}

void LwTcpApi::followTimeBase() {
    // The watchdog counts ticks of one protocol second. A period fixed when the client was made
    // would keep a silent chain waiting at the old time base once the base has changed (tests
    // change it while clients live): a box that is back would stay offline that much longer.
    const int tick = Utils::scaledMs(1000);
    if (m_timer->interval() != tick)
        m_timer->setInterval(tick);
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

LwTcpApi::Session LwTcpApi::checkSession(int seconds) {
    // A client in use says nothing about the session: the check neither waits for the other
    // operation nor replaces its request (a command whose answer is still to come).
    SlotHold hold(this, 0);
    if (!hold)
        return Session::NotAsked;
    const quint64 id =
        issueWhenIdle(LW_API_HTTP_CHECKSESSION, {{QStringLiteral("cmd"), QStringLiteral("12")}});
    if (id == 0)
        return Session::NotAsked;
    const RequestResult result = awaitRequest(id, seconds);
    return result.wait == 0 && result.rc == 0 ? Session::Alive : Session::Lost;
}

int LwTcpApi::changePassword(qint64 persNumber, const QString &newPasswd, quint64 *request) {
    if (request)
        *request = 0;
    SlotHold hold(this, 20);
    if (!hold)
        return hold.code();
    // A request still in flight (an earlier command's) ends first: the check does not replace
    // it. One that does not end in time is replaced by the change itself.
    waitForIdle(20);
    if (checkSession(20) == Session::Lost) {
        reconnect();
    }
    if (Wait::quitting())
        return LW_RC_ABANDONED;
    const quint64 id = issuePasswordChange(persNumber, newPasswd);
    if (request)
        *request = id;
    return 0;
}

quint64 LwTcpApi::issuePasswordChange(qint64 persNumber, const QString &newPasswd) {
    return issue(LW_API_HTTP_CHANGEPASSWORD,
                 {{QStringLiteral("newPasswd"), newPasswd},
                  {QStringLiteral("persNumber"), QString::number(persNumber)},
                  {QStringLiteral("cmd"), QStringLiteral("13")}},
                 [this, persNumber, newPasswd](quint64 id) {
                     std::lock_guard locker(m_mutex);
                     m_passwordChange = PasswordChange{id, persNumber, newPasswd};
                 });
}

void LwTcpApi::takePasswordChange(int rc) {
    PasswordChange change;
    {
        std::lock_guard locker(m_mutex);
        if (m_passwordChange.request != m_requestId)
            return; // an answer to a request that changed no password
        change = std::exchange(m_passwordChange, PasswordChange());
    }
    if (rc != 0)
        return; // the box keeps the password it had, and so does the login
    m_status.write([&](LwStatusValues &v) {
        if (v.login.userNumber == change.persNumber)
            v.login.password = change.password;
    });
}

int LwTcpApi::runDvSerial(int command, int userId, QString *data) {
    const RequestResult result = exchange(LW_API_HTTP_DVSERIAL, dvSerialItems(command, userId), 60);
    if (result.wait != 0) {
        return LW_RC_NO_ANSWER;
    }
    if (data) {
        *data = result.data;
    }
    return result.rc;
}

int LwTcpApi::execDvSerial(bool async, int command, int userId) {
    SlotHold hold(this, 60);
    if (!hold)
        return hold.code();
    if (async) {
        const int previous = lastRc();
        issue(LW_API_HTTP_DVSERIAL, dvSerialItems(command, userId));
        return previous;
    }
    return runDvSerial(command, userId, nullptr);
}

quint64 LwTcpApi::sendDvSerial(int command, int userId, int *code) {
    SlotHold hold(this, 60);
    *code = hold.code();
    if (!hold)
        return 0;
    const quint64 id = issue(LW_API_HTTP_DVSERIAL, dvSerialItems(command, userId));
    if (id == 0)
        *code = LW_RC_ABANDONED;
    return id;
}

LwTcpApi::QueryItems LwTcpApi::dvSerialItems(int command, int userId) {
    QueryItems items{{QStringLiteral("cmd"), QStringLiteral("14")},
                     {QStringLiteral("dvcmd"), QString::number(command)}};
    if (command == 1)
        items.append({QStringLiteral("userId"), QString::number(userId)});
    return items;
}

int LwTcpApi::getLockTime() {
    SlotHold hold(this, 60);
    if (!hold)
        return 0;
    const RequestResult result = exchange(LW_API_HTTP_STATE_GET_LOCK_TIME,
                                          {{QStringLiteral("cmd"), QStringLiteral("2")}}, 60);
    if (result.wait != 0) {
        return 0;
    }
    bool ok = false;
    const int seconds = result.data.toInt(&ok, 10);
    return ok ? seconds : 0;
}

int LwTcpApi::shortAdmission(const LockMember &member) {
    if (member.lockUser <= 0) {
        return LW_STATE_NO_PERMISSION;
    }
    SlotHold hold(this, 60);
    if (!hold)
        return hold.code();
    const int lockTime = getLockTime();
    if (Wait::quitting())
        return LW_RC_ABANDONED;
    if (lockTime == 0) {
        return 1;
    }
    const RequestResult result =
        exchange(LW_API_HTTP_STATE_SHORT_ADMINSSION,
                 {{QStringLiteral("cmd"), QStringLiteral("4")},
                  {QStringLiteral("id"), QString::number(member.lockUser)},
                  {QStringLiteral("timestamp"), QString::number(lockTime)}},
                 60);
    if (result.wait != 0) {
        return result.wait;
    }
    // Only a valid rc 0 is a release; a reply without one is no confirmation.
    return result.rc;
}
