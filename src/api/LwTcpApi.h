#pragma once

#include "DvSysConfStruct.h"
#include "LockMember.h"
#include "LwLockStatus.h"
#include "LwMemberTable.h"
#include "LwOperationSlot.h"
#include "settings/StdRights.h"
#include "util/Wait.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>

class QNetworkReply;
class QSslError;
class QTimer;

// The HTTP client of one lock system's network box. All of its network traffic happens on the
// thread it lives on: the console's network thread (LwNetworkThread), or in tests the thread
// that created it. Blocking operations may be called from any thread: the request is handed to
// the client's thread, and the caller waits for the answer (on the GUI thread with its event
// loop turning, on a pool thread on a condition variable).
class LwTcpApi : public QObject {
    Q_OBJECT
public:
    using QueryItems = QList<QPair<QString, QString>>;

    LwTcpApi();
    ~LwTcpApi() override;

    // Holds the operation slot for one command that makes several blocking calls on this
    // client, so that no other operation (a poll, another command) comes in between. Check
    // code() before going on: 0 taken, LW_RC_BUSY, or LW_RC_ABANDONED when quitting.
    class Operation {
    public:
        Operation(LwTcpApi *api, int seconds);
        ~Operation();
        Operation(const Operation &) = delete;
        Operation &operator=(const Operation &) = delete;
        int code() const { return m_code; }
        explicit operator bool() const { return m_code == 0; }

    private:
        LwTcpApi *m_api;
        int m_code;
    };

    // --- request cycle -----------------------------------------------------------------------
    // Starts a new connection chain with `login`, replacing whatever request is in flight. From
    // another thread the status shows the login at once and the chain starts on the client's
    // thread without this call waiting for it.
    LwLockStatus *startConnect(const LwLoginData &login);
    // Shows `login` in the status before any chain has started; sends nothing.
    void setLogin(const LwLoginData &login);
    LwLockStatus *reconnect();
    // The lock system left the console: the request in flight is given up, the watchdog stops,
    // and nothing is sent to the box any more, ever (no login, check or reconnect). Any thread.
    void retire();
    bool isRetired() const { return m_retired.load(); }
    // For a caller that asks each of many boxes one last question: from countActiveMembers()
    // on, every request asks the box to close the connection after its answer ("Connection:
    // close"), so that thousands of kept TLS connections do not pile up once their systems
    // are done. The login chain before it keeps its connection.
    void setCloseConnections(bool on) { m_closeConnections = on; }
    LwLockStatus *status() { return &m_status; }

    void sendRequest(const QueryItems &items);
    // 0 when no request is pending any more, LW_STATE_TIMEOUT when it still is after `seconds`.
    int waitForReply(int seconds);

    void requestHardwareInformation();
    void requestLockConfiguration();
    void login(const LwLoginData &login);
    // What a session check found.
    enum class Session { Alive, Lost, NotAsked };
    Q_ENUM(Session)
    // Asks the box whether the session still stands: Alive when it answers with a valid rc 0
    // within `seconds`, else Lost. The check never waits for the operation slot and never
    // replaces a request: while another operation holds the slot or a request is in flight
    // nothing is sent (NotAsked), which says nothing about the session.
    Session checkSession(int seconds);
    // Sends the change without waiting for its answer: 0, or LW_RC_BUSY / LW_RC_ABANDONED.
    // `request` gets the request's identity (see requestEnded), 0 when nothing was sent.
    int changePassword(qint64 persNumber, const QString &newPasswd, quint64 *request = nullptr);
    int execDvSerial(bool async, int command, int userId);
    // Sends controller command `command` without waiting for its answer (see awaitEnded): the
    // request's identity, 0 when nothing was sent (`code` then says why: LW_RC_BUSY or
    // LW_RC_ABANDONED).
    quint64 sendDvSerial(int command, int userId, int *code);
    int getLockTime();
    int shortAdmission(const LockMember &member);
    void retryRequest();

    // Whether request `request` has ended, and how (as requestEnded told it). False while it is
    // open, and once its outcome is no longer kept (the last few are). For a caller that starts
    // listening to requestEnded after the request was sent.
    bool endedRequest(quint64 request, bool *answered, int *rc) const;
    // Waits until `deadline` for request `request` to end, and tells how as endedRequest()
    // does; false when it is still open then (it goes on), or its outcome is no longer kept.
    // Any thread but the client's.
    bool awaitEnded(quint64 request, QDeadlineTimer deadline, bool *answered, int *rc);

    int pendingRequest() const;
    bool isIdle() const { return pendingRequest() == 0; }
    // Whether a blocking operation runs on this client right now.
    bool isBusy() const { return m_slot.isHeld(); }
    // The rc and text of the last controller command, release or lock time request that ended
    // (what execDvSerial(true, …) reports). A caller of a blocking call takes its own request's
    // result from that call instead.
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
    // The number of active lock users, asked of the box in one query (no member table is
    // read or kept); -1 when it did not answer with a number.
    int countActiveMembers();
    // The member table as last read.
    QList<LockMember> memberList() const;
    LockMember memberById(int id) const;
    LockMember memberByPersNumber(qint64 persNumber) const;
    int nextFreeLockUser() const;
    int saveMember(const LockMember &member, bool update);
    // Rewrites the rights of `member` (and its web password when the template has one): 0 when
    // every step was confirmed, else the code of the first step that failed.
    int saveRights(const LockMember &member, const StdRights &rights);
    // Takes lock user `id` off the controller, then deactivates it in the database (also when
    // the controller step failed). Returns the database change's code; `controllerRc` gets the
    // controller step's.
    int deactivateMember(int id, int *controllerRc = nullptr);
    int readControllerUserList();
    QList<int> controllerUserList() const;

    // --- configuration record ----------------------------------------------------------------
    // A copy of the last accepted record (484 zero bytes until one was accepted).
    DvSysConfStruct configRecord() const;

    // --- certificate trust -------------------------------------------------------------------
    // The certificate the box presented when the chain stopped with LW_STATE_CERT_UNTRUSTED.
    QSslCertificate untrustedCertificate() const;

    // Largest reply body read; a longer one is cut off and handled as unusable.
    static constexpr qint64 maxReplyBytes = 16 * 1024 * 1024;

public Q_SLOTS:
    void httpFinished();
    void update();

Q_SIGNALS:
    // Emitted on the client's thread whenever pendingRequest drops to 0.
    void requestFinished();
    // Emitted on the client's thread once for each request that ends: answered by the box (`rc`
    // its valid rc, or LW_RC_NO_ANSWER), or not (replaced by another request, refused, given
    // up; `rc` LW_RC_NO_ANSWER).
    void requestEnded(quint64 request, bool answered, int rc);

private:
    // Holds the operation slot for the lifetime of one blocking operation.
    class SlotHold {
    public:
        // Waits for another operation at most `seconds`; with 0 not at all.
        SlotHold(LwTcpApi *api, int seconds);
        ~SlotHold();
        SlotHold(const SlotHold &) = delete;
        SlotHold &operator=(const SlotHold &) = delete;
        // 0 when the slot is held, else LW_RC_BUSY or LW_RC_ABANDONED (quitting).
        int code() const { return m_code; }
        explicit operator bool() const { return m_code == 0; }

    private:
        LwTcpApi *m_api;
        int m_code;
    };

    // What one request left behind: valid only for the request it names.
    struct RequestResult {
        int wait = LW_RC_ABANDONED; // 0 answered, LW_STATE_TIMEOUT, LW_RC_ABANDONED
        int rc = LW_RC_NO_ANSWER;   // the box's valid rc
        QString data;
        LwDbResult db;
    };

    bool onOwnThread() const;
    // Runs `fn` on the client's thread and returns once it has run; false when it could not
    // run (the application is quitting).
    bool runOnOwnThread(std::function<void()> fn);
    // Starts a new request of `kind` on the client's thread and returns its identity (0 when
    // nothing was sent). Whatever request was in flight is replaced.
    // `issued`, when given, runs on the client's thread with the identity before it is sent.
    quint64 issue(int kind, const QueryItems &items,
                  const std::function<void(quint64)> &issued = {});
    // The same, but only when no request is in flight (0 otherwise).
    quint64 issueWhenIdle(int kind, const QueryItems &items);
    quint64 start(int kind, const QueryItems &items, bool replace,
                  const std::function<void(quint64)> &issued);
    // start()'s work, on the client's thread.
    quint64 begin(int kind, const QueryItems &items, bool replace,
                  const std::function<void(quint64)> &issued);
    // Sends a request of `kind` (as start() does) and waits at most `seconds` for it to end,
    // then takes its result; a request still open then is given up. From another thread the
    // hand-over and the answer are one wait: the caller sleeps until the request has ended (or
    // nothing was sent), instead of waking once for the hand-over and again for the answer.
    RequestResult exchange(int kind, const QueryItems &items, int seconds, bool replace = true);
    // Whether request `id` is the one in flight.
    bool requestOpen(quint64 id) const;
    // Takes the result of request `id` once it has ended (false while it is open, or when
    // another request has come since).
    bool takeResult(quint64 id, RequestResult *result);
    // The next step of the request in flight (connection chain, row pages): same identity.
    void sendStep(int kind, const QueryItems &items);
    void sendNow(const QueryItems &items);
    quint64 resetConnection(const LwLoginData *newLogin);
    // The status of a chain under way (with `newLogin` when not null). Any thread.
    void showChainStarting(const LwLoginData *newLogin);
    // Ends the request in flight: answered by the box, or not (refused, given up).
    void finishRequest(bool answered = true);
    // Waits for request `id` and takes its result. A request still open after the limit is
    // given up (nobody waits for it any more) unless `keepOnTimeout`.
    RequestResult awaitRequest(quint64 id, int seconds, bool keepOnTimeout = false);
    void abandonRequest(quint64 id);
    // Waits until no request is in flight (at most `seconds`).
    int waitForIdle(int seconds);
    int runDvSerial(int command, int userId, QString *data);
    // Sends a password change for `persNumber`. Once the box confirms it, a change of the login
    // user's own password becomes this client's login password: the box holds no other now.
    quint64 issuePasswordChange(qint64 persNumber, const QString &newPasswd);
    // The box answered the request in flight, a password change, with `rc`; client's thread.
    void takePasswordChange(int rc);
    void giveUp();
    // Gives up a request in flight on a ready client that no operation waits on, once it has
    // gone unanswered for unattendedLimitTicks.
    void watchUnattendedRequest(bool ready);
    // Keeps the watchdog's tick at one protocol second of the time base in force now.
    void followTimeBase();
    void dropReply(bool abort);
    void onSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);
    void setRequestRc(int rc);

    static QueryItems loginItems(const LwLoginData &login);
    static QueryItems hardwareInformationItems();
    static QueryItems lockConfigurationItems();
    static QueryItems rowPageItems();
    static QueryItems dvSerialItems(int command, int userId);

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
    // The longest wait for an answer nobody holds the slot for: a controller command sent to
    // every system (300 s).
    static constexpr int unattendedLimitTicks = 300;
    quint64 m_unattendedRequest = 0;
    int m_unattendedTicks = 0;
    int m_retryCount = 0;
    bool m_started = false;
    std::atomic<bool> m_retired{false};
    std::atomic<bool> m_closeConnections{false};
    std::atomic<bool> m_closing{false}; // the last question was asked: connections close

    // Guards everything below; never held across a wait.
    mutable std::mutex m_mutex;
    QUrl m_url;
    // The request in flight or last ended, and what it left behind.
    quint64 m_requestId = 0;
    bool m_requestOpen = false;
    bool m_requestAnswered = false;
    int m_requestRc = LW_RC_NO_ANSWER;
    // The request's "data" or "timestamp" text (controller command, lock time).
    QString m_requestData;
    LwDbResult m_db;
    int m_lastRc = 0;
    QString m_lastData;
    DvSysConfStruct m_config;
    LwMemberTable m_members;
    QList<int> m_controllerUserList;
    QSslCertificate m_untrustedCertificate;
    // The password change in flight, if any.
    struct PasswordChange {
        quint64 request = 0;
        qint64 persNumber = 0;
        QString password;
    };
    PasswordChange m_passwordChange;

    // The outcomes of the requests that ended last (ring).
    struct EndedRequest {
        quint64 id = 0;
        bool answered = false;
        int rc = LW_RC_NO_ANSWER;
    };
    std::array<EndedRequest, 4> m_ended;
    std::size_t m_endedNext = 0;
    // Keeps the outcome of a request that ended; m_mutex held.
    void noteEnded(quint64 id, bool answered, int rc);

    // Woken whenever a request ends or is replaced.
    Wait m_progress;
    LwOperationSlot m_slot;
};
