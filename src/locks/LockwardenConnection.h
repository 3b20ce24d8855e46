#pragma once

#include "api/LockMember.h"
#include "api/LwLoginData.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <optional>

class LwTcpApi;
class LwLockStatus;

// One lock system the console manages: its API client and a cache of the lock's member list.
// Created on the GUI thread; the client lives on the network thread (LwNetworkThread). The member
// cache is read and filled from polling workers as well, so it is a value under a per-connection
// lock that is never held across the network read.
class LockwardenConnection : public QObject {
    Q_OBJECT
public:
    LockwardenConnection(const QString &hostSpec, qint64 userNumber, const QString &password);
    ~LockwardenConnection() override;

    // "host" or "host:port": port 443 when no colon, 0 when the tail is empty or not a number.
    // Only the first colon splits; the host is not validated.
    static LwLoginData parseHostSpec(const QString &hostSpec);

    // Whether `value` is in the rights list of lock 1, 2 or 3, or of any lock for lock 0.
    static bool hasRight(const LockMember &member, int value, int lock);

    // Starts the client's first connection chain. Listeners of the status are set before.
    void start();

    LwLockStatus *status() const { return m_status; }
    LwTcpApi *api() const { return m_api; }

    // Sends the change (see LwTcpApi::changePassword): 0, LW_RC_BUSY or LW_RC_ABANDONED.
    int changePassword(qint64 userNumber, const QString &newPassword, quint64 *request = nullptr);

    // The cached member list, read from the lock first when there is none.
    QList<LockMember> members();
    // Reads the member list from the lock (blocking) and caches it.
    QList<LockMember> reloadMembers();
    bool membersLoaded() const;
    // The cached member list when one is loaded, taken in one step under the cache's lock;
    // nothing otherwise. Never reads the lock, so it is safe from any thread at any time.
    std::optional<QList<LockMember>> cachedMembers() const;
    // Drops the cache so that the next members() reads the lock again.
    void invalidateMembers();

    LockMember memberById(int id) const;
    bool memberInLockList(int memberId, int value, int lock) const;

    // Number of polling workers inside this connection right now; the poller keeps it at most 1.
    int enterWorker() { return ++m_workers; }
    void leaveWorker() { --m_workers; }

private:
    LwTcpApi *m_api = nullptr;
    LwLockStatus *m_status = nullptr;

    mutable std::mutex m_mutex;
    QList<LockMember> m_members;
    bool m_loaded = false;
    quint64 m_generation = 0; // bumped by invalidateMembers()
    std::atomic<int> m_workers{0};
};
