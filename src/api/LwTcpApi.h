#pragma once

#include "DvSysConfStruct.h"
#include "LockMember.h"
#include "LwLockStatus.h"
#include "LwMemberTable.h"
#include "LwOperationSlot.h"
#include "StdRights.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class QNetworkReply;
class QSslError;
class QTimer;

// The HTTP client of one lock system's network box. It lives on the thread that created it (the
// GUI thread), where all of its network traffic happens. Blocking operations may be called from
// that thread (the event loop keeps turning while they wait) or from a pool thread (the request
// is posted to the client's thread and the caller waits on a condition variable).
class LwTcpApi : public QObject {
    Q_OBJECT
public:
    using QueryItems = QList<QPair<QString, QString>>;

    LwTcpApi();
    ~LwTcpApi() override;

    // --- request cycle -----------------------------------------------------------------------
    LwLockStatus *startConnect(const LwLoginData &login);
    LwLockStatus *reconnect();
    LwLockStatus *status() { return &m_status; }

    void sendRequest(const QueryItems &items);
    // 0 when no request is pending any more, LW_STATE_TIMEOUT when it still is after `seconds`.
    int waitForReply(int seconds);

    void requestHardwareInformation();
    void requestLockConfiguration();
    void login(const LwLoginData &login);
    bool checkSession(int seconds);
    void changePassword(qint64 persNumber, const QString &newPasswd);
    int execDvSerial(bool async, int command, int userId);
    int getLockTime();
    int shortAdmission(const LockMember &member);
    void retryRequest();

    int pendingRequest() const;
    bool isIdle() const { return pendingRequest() == 0; }
    int lastRc() const;
    QString lastData() const;
    QUrl lastUrl() const;

    // --- member database ---------------------------------------------------------------------
    void dbQuery(const QString &sql);
    LwDbResult querySql(const QString &sql, int seconds);
    int dbChange(const QString &sql, int seconds, int rightsChanged);
    // Reads members and rights from the lock and returns the new member table (a copy). When a
    // query fails or times out the previous table stays and is returned; `complete` tells which.
    QList<LockMember> readMembers(bool *complete = nullptr);
    // The member table as last read.
    QList<LockMember> memberList() const;
    LockMember memberById(int id) const;
    LockMember memberByPersNumber(qint64 persNumber) const;
    int nextFreeLockUser() const;
    int saveMember(const LockMember &member, bool update);
    int saveRights(const LockMember &member, const StdRights &rights);
    int deactivateMember(int id);
    int readControllerUserList();
    QList<int> controllerUserList() const;

    // --- configuration record ----------------------------------------------------------------
    // A copy of the last accepted record (484 zero bytes until one was accepted).
    DvSysConfStruct configRecord() const;

    // --- certificate trust -------------------------------------------------------------------
    // The certificate the box presented when the chain stopped with LW_STATE_CERT_UNTRUSTED.
    QSslCertificate untrustedCertificate() const;

public Q_SLOTS:
    void httpFinished();
    void update();

Q_SIGNALS:
    // Emitted on the client's thread whenever pendingRequest drops to 0.
    void requestFinished();
    // The operation slot became free; wakes a wait for it on the client's thread.
    void operationSlotFreed(QPrivateSignal);

private:
    // Holds the operation slot for the lifetime of one blocking operation.
    class SlotHold {
    public:
        explicit SlotHold(LwTcpApi *api) : m_api(api) { m_api->acquireSlot(); }
        ~SlotHold() { m_api->releaseSlot(); }
        SlotHold(const SlotHold &) = delete;
        SlotHold &operator=(const SlotHold &) = delete;

    private:
        LwTcpApi *m_api;
    };

    bool onOwnThread() const;
    // Runs `fn` on the client's thread and returns once it has run.
    void runOnOwnThread(std::function<void()> fn);
    // Sets the request kind and sends the request on the client's thread.
    void issue(int kind, const QueryItems &items, bool clearRows = false);
    void sendNow(const QueryItems &items);
    void resetConnection(const LwLoginData *newLogin);
    void finishRequest();
    void giveUp();
    void acquireSlot();
    void releaseSlot();
    void dropReply(bool abort);
    void onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);

    void handleHardwareCode(const QByteArray &body);
    void handleLogin(const QByteArray &body);
    void handleHardwareInformation(const QByteArray &body);
    void handleLockConfiguration(const QByteArray &body);
    void handleDbQuery(const QByteArray &body);
    void handleDbRows(const QByteArray &body);
    void handleSimpleRc(int kind, const QByteArray &body);

    LwLockStatus m_status;
    // The reply in flight, if any. Its manager is shared by every client of this thread
    // (LwNetworkPool); the reply is this client's alone and goes with it.
    QPointer<QNetworkReply> m_reply;
    QTimer *m_timer = nullptr;
    std::atomic<int> m_pending{0};
    // Owned by the client's thread.
    int m_lastPending = 0;
    int m_watchdogTicks = 0;
    int m_retryCount = 0;
    bool m_started = false;

    // Guards everything below; never held across a wait.
    mutable std::mutex m_mutex;
    std::condition_variable m_requestDone;
    QUrl m_url;
    LwDbResult m_db;
    int m_lastRc = 0;
    QString m_lastData;
    DvSysConfStruct m_config;
    LwMemberTable m_members;
    QList<int> m_controllerUserList;
    QSslCertificate m_untrustedCertificate;

    LwOperationSlot m_slot;
};
