// Reply handling of the lock API client: one handler per kind of request in flight.
#include "LwTcpApi.h"

#include "LwApiLog.h"
#include "LwApiVersion.h"
#include "LwConfigRecordCheck.h"
#include "LwReplyDocument.h"
#include "LwRowDecoder.h"

#include <QNetworkReply>

namespace {

constexpr char kCertRefused[] = "lwCertRefused";
constexpr char kTooLarge[] = "lwTooLarge";

QByteArray traceText(const QByteArray &body) {
    return body.left(200);
}

} // namespace

void LwTcpApi::httpFinished() {
    QNetworkReply *reply = m_reply;
    if (!reply) {
        return;
    }
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->deleteLater();
    // A body cut off at the size limit is no reply at all.
    const QByteArray body = reply->property(kTooLarge).toBool() ? QByteArray() : reply->readAll();
    const int kind = m_pending.load();
    if (kind == LW_API_HTTP_IDLE) {
        return; // nobody waits for this reply
    }
    if (reply->property(kCertRefused).toBool()) {
        // The box could not prove who it is: the request failed and the chain stops here.
        m_status.write([](LwStatusValues &v) {
            v.state = LW_STATE_CERT_UNTRUSTED;
            v.ready = false;
        });
        m_status.changed = true;
        {
            // Nothing of an earlier reply may pass for this one's result.
            std::lock_guard locker(m_mutex);
            m_lastRc = LW_RC_NO_ANSWER;
            m_lastData.clear();
        }
        finishRequest(false);
        return;
    }
    // Every kind is named here and returns (no default): a kind added without a handler is a
    // compile error, and a value outside the kinds ends unanswered below.
    switch (static_cast<LwRequestKind>(kind)) {
    case LW_API_HTTP_IDLE:
        return; // handled above
    case LW_API_HTTP_HARDWARECODE:
        handleHardwareCode(body);
        return;
    case LW_API_HTTP_LOGIN:
        handleLogin(body);
        return;
    case LW_API_HTTP_HARDWAREINFORMATION:
        handleHardwareInformation(body);
        return;
    case LW_API_HTTP_GETLOCKCONFIGURATION:
        handleLockConfiguration(body);
        return;
    case LW_API_HTTP_DB_QUERY:
        handleDbQuery(body);
        return;
    case LW_API_HTTP_DB_GETROWS:
        handleDbRows(body);
        return;
    case LW_API_HTTP_CHANGEPASSWORD:
    case LW_API_HTTP_CHECKSESSION:
    case LW_API_HTTP_DB_CHANGE:
    case LW_API_HTTP_DVSERIAL:
    case LW_API_HTTP_STATE_SHORT_ADMINSSION:
    case LW_API_HTTP_STATE_GET_LOCK_TIME:
        handleSimpleRc(kind, body);
        return;
    }
    qCWarning(lcLwApi, "no handler for the reply to request kind %d", kind);
    finishRequest(false);
}

void LwTcpApi::handleHardwareCode(const QByteArray &body) {
    qCDebug(lcLwApi, "hwcode: %s", traceText(body).constData());
    const LwReplyDocument doc(body);
    if (!doc.isValid()) {
        qCDebug(lcLwApi, "Error parsing HARDWARECODE!");
    }
    const QString hardwareCode = doc.text(QStringLiteral("hardwareCode"));
    const QString version = doc.text(QStringLiteral("version"));
    if (hardwareCode.isEmpty() || version.isEmpty() || !LwApiVersion::accepted(version)) {
        const int state = hardwareCode.isEmpty() ? LW_STATE_ERROR : LW_STATE_UPDATE_NEEDED;
        m_status.write([state](LwStatusValues &v) { v.state = state; });
        m_status.changed = true;
        finishRequest();
        return;
    }
    m_status.write([&](LwStatusValues &v) {
        v.versionOk = true;
        v.hardwareCode = hardwareCode;
    });
    qCDebug(lcLwApi, "Version okay: %s", qPrintable(version));
    sendStep(LW_API_HTTP_LOGIN, loginItems(m_status.login()));
}

void LwTcpApi::handleLogin(const QByteArray &body) {
    const LwReplyDocument doc(body);
    if (!doc.isValid()) {
        // The body of a login reply may carry a session: only its size is traced.
        qCDebug(lcLwApi, "Error parsing HTTP_LOGIN! (%lld bytes)",
                static_cast<long long>(body.size()));
        retryRequest();
        return;
    }
    bool valid = false;
    const int rc = doc.intValue(QStringLiteral("rc"), &valid);
    if (valid && rc == 0) {
        const QString session = doc.text(QStringLiteral("session"));
        m_status.write([&](LwStatusValues &v) { v.session = session; });
        sendStep(LW_API_HTTP_HARDWAREINFORMATION, hardwareInformationItems());
        return;
    }
    m_status.write([&](LwStatusValues &v) {
        if (!valid) {
            v.state = LW_STATE_ERROR;
        } else if (rc == 1 || rc == 2) {
            v.session.clear();
            v.state = LW_STATE_WRONG_LOGIN;
        } else if (rc == 3) {
            v.session.clear();
            v.state = LW_STATE_NO_PERMISSION;
        } else {
            v.state = LW_STATE_UPDATE_NEEDED;
        }
    });
    qCDebug(lcLwApi, "login refused, rc %d (valid %d)", rc, int(valid));
    m_status.changed = true;
    finishRequest();
}

void LwTcpApi::handleHardwareInformation(const QByteArray &body) {
    const LwReplyDocument doc(body);
    if (!doc.isValid()) {
        qCDebug(lcLwApi, "Error parsing HARDWAREINFORMATION!\n %s", traceText(body).constData());
        retryRequest();
        return;
    }
    const bool dualControl = doc.text(QStringLiteral("dualConfActive")) == QLatin1String("1");
    m_status.write([&](LwStatusValues &v) {
        v.version = doc.text(QStringLiteral("VERSION"));
        v.numberOfLocks = doc.intValue(QStringLiteral("numberOfLocks"));
        v.dvVersion = doc.intValue(QStringLiteral("dvVersion"));
        v.ipboxVersion = doc.intValue(QStringLiteral("ipboxVersion"));
        v.dualConfActive = dualControl;
        if (dualControl) {
            v.state = LW_STATE_DUAL_CONTROL;
        } else {
            v.onlySsl = doc.text(QStringLiteral("onlySSL")) == QLatin1String("1");
            v.serverName = doc.text(QStringLiteral("serverName"));
            v.state = LW_STATE_OK;
        }
    });
    if (dualControl) {
        // The chain stops; the request kind stays set, so later blocking operations on this
        // lock system wait out their own limit first.
        m_status.changed = true;
        return;
    }
    sendStep(LW_API_HTTP_GETLOCKCONFIGURATION, lockConfigurationItems());
}

void LwTcpApi::handleLockConfiguration(const QByteArray &body) {
    const LwReplyDocument doc(body);
    if (!doc.isValid()) {
        qCDebug(lcLwApi, "Error parsing GETLOCKCONFIGURATION!\n %s", traceText(body).constData());
        retryRequest();
        return;
    }
    const LwConfigRecordCheck::Result result = LwConfigRecordCheck::check(
        doc.text(QStringLiteral("struct")), doc.text(QStringLiteral("size")),
        doc.text(QStringLiteral("crc")));
    qCDebug(lcLwApi, "StringSize: %d", result.decodedSize);
    qCDebug(lcLwApi, "thisStructSize: %d", LW_CONFIG_RECORD_SIZE);
    if (result.code == LwConfigRecordCheck::Accepted) {
        {
            std::lock_guard locker(m_mutex);
            m_config = result.record;
        }
        qCDebug(lcLwApi, "Systemline at: %d", int(DvSysConfStruct::systemLine));
        qCDebug(lcLwApi, "delay1: %d", result.record.at(DvSysConfStruct::openDelay));
        qCDebug(lcLwApi, "delay2: %d", result.record.at(DvSysConfStruct::openDelay + 1));
        qCDebug(lcLwApi, "delay3: %d", result.record.at(DvSysConfStruct::openDelay + 2));
        m_retryCount = 0;
        m_status.write([](LwStatusValues &v) { v.ready = true; });
    } else {
        if (result.code == LwConfigRecordCheck::CrcMismatch) {
            qCDebug(lcLwApi, "CRC mismatch!");
        } else {
            qCDebug(lcLwApi, "Struct Size mismatch! remote: %d - my:%d", result.declaredSize,
                    LW_CONFIG_RECORD_SIZE);
        }
        m_status.write([](LwStatusValues &v) { v.state = LW_STATE_ERROR; });
    }
    m_status.changed = true;
    finishRequest();
}

void LwTcpApi::handleDbQuery(const QByteArray &body) {
    const LwReplyDocument doc(body);
    if (!doc.isValid()) {
        return; // stays pending; the caller's wait runs out
    }
    const int rc = doc.intValue(QStringLiteral("rc"));
    if (rc == 0) {
        {
            std::lock_guard locker(m_mutex);
            m_db.dbResult = 0;
        }
        sendStep(LW_API_HTTP_DB_GETROWS, rowPageItems());
        return;
    }
    {
        std::lock_guard locker(m_mutex);
        m_db.dbResult = rc;
    }
    finishRequest();
}

void LwTcpApi::handleDbRows(const QByteArray &body) {
    qCDebug(lcLwApi, "LW_API_HTTP_DB_GETROWS!");
    const LwReplyDocument doc(body);
    if (!doc.isValid()) {
        {
            std::lock_guard locker(m_mutex);
            m_db.dbResult = LW_STATE_ERROR; // the rows so far are not the whole result
        }
        finishRequest();
        return;
    }
    bool decoded = false;
    const QList<QStringList> rows =
        LwRowDecoder::decode(doc.text(QStringLiteral("data")), &decoded);
    if (!decoded) {
        {
            // A page that cannot be read loses rows: the result is not the whole table.
            std::lock_guard locker(m_mutex);
            m_db.dbResult = LW_STATE_ERROR;
            m_db.rows.clear();
        }
        finishRequest();
        return;
    }
    {
        std::lock_guard locker(m_mutex);
        m_db.rows.append(rows);
    }
    bool valid = false;
    const qint64 finished = doc.number(QStringLiteral("finished"), &valid);
    // A page without rows that still claims more would never end: stop there.
    if (valid && finished == 0 && !rows.isEmpty()) {
        sendStep(LW_API_HTTP_DB_GETROWS, rowPageItems());
        return;
    }
    finishRequest();
}

void LwTcpApi::handleSimpleRc(int kind, const QByteArray &body) {
    const LwReplyDocument doc(body);
    bool valid = false;
    const int rc = doc.intValue(QStringLiteral("rc"), &valid);
    // What this request's caller sees: only a valid rc counts as the box's answer.
    setRequestRc(doc.isValid() && valid ? rc : LW_RC_NO_ANSWER);
    switch (kind) {
    case LW_API_HTTP_CHANGEPASSWORD:
        if (!doc.isValid()) {
            m_status.changed = true; // stays pending; the caller's wait runs out
            return;
        }
        m_status.write([&](LwStatusValues &v) {
            v.state = valid && rc == 0 ? LW_STATE_OK : LW_STATE_PASSWORD_REJECTED;
        });
        takePasswordChange(valid ? rc : LW_RC_NO_ANSWER);
        break;
    case LW_API_HTTP_CHECKSESSION:
        m_status.write([&](LwStatusValues &v) {
            if (!doc.isValid()) {
                v.state = LW_STATE_ERROR;
            } else {
                v.state = valid && rc == 0 ? LW_STATE_OK : LW_STATE_SESSION_LOST;
            }
        });
        break;
    case LW_API_HTTP_DB_CHANGE: {
        std::lock_guard locker(m_mutex);
        if (!doc.isValid()) {
            m_db.dbResult = 1; // stays pending; the caller's wait reports the time-out
            return;
        }
        // A change the box did not confirm with a valid rc is not done.
        m_db.dbResult = valid ? rc : LW_RC_NO_ANSWER;
        break;
    }
    case LW_API_HTTP_DVSERIAL:
    case LW_API_HTTP_STATE_SHORT_ADMINSSION:
    case LW_API_HTTP_STATE_GET_LOCK_TIME:
        if (!doc.isValid()) {
            qCDebug(lcLwApi, "Error parsing reply of request kind %d!\n %s", kind,
                    traceText(body).constData());
            m_status.write([](LwStatusValues &v) { v.state = LW_STATE_ERROR; });
            m_status.changed = true;
            // Nothing of an earlier reply may pass for this one's result.
            std::lock_guard locker(m_mutex);
            m_lastRc = LW_RC_NO_ANSWER;
            m_lastData.clear();
        } else {
            std::lock_guard locker(m_mutex);
            m_lastRc = valid ? rc : LW_RC_NO_ANSWER;
            if (kind == LW_API_HTTP_DVSERIAL) {
                m_requestData = doc.text(QStringLiteral("data"));
            } else if (kind == LW_API_HTTP_STATE_GET_LOCK_TIME) {
                m_requestData = doc.text(QStringLiteral("timestamp"));
            }
            m_lastData = m_requestData;
        }
        break;
    default:
        // Only the kinds httpFinished() hands over arrive here.
        qCWarning(lcLwApi, "no handler for the reply to request kind %d", kind);
        finishRequest(false);
        return;
    }
    finishRequest();
}
