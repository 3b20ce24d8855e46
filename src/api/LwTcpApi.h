#pragma once

#include "LockMember.h"
#include "LwLockStatus.h"
#include "StdRights.h"
#include "DvSysConfStruct.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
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
    // Reads members and rights from the lock and returns the new member table (a copy).
    QList<LockMember> readMembers();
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
};
