#include "LockwardenConnection.h"

#include "api/LwNetworkThread.h"
#include "api/LwTcpApi.h"

LockwardenConnection::LockwardenConnection(const QString &hostSpec, qint64 userNumber,
                                           const QString &password) {
    LwLoginData login = parseHostSpec(hostSpec);
    login.userNumber = userNumber;
    login.password = password;
    m_api = new LwTcpApi();
    m_api->setLogin(login);
    m_status = m_api->status();
    LwNetworkThread::adopt(m_api);
}

LockwardenConnection::~LockwardenConnection() {
    // Nothing outside the client refers to it any more: replies still arriving meanwhile go
    // with it.
    LwNetworkThread::dispose(m_api);
}

void LockwardenConnection::start() {
    m_api->startConnect(m_status->login());
}

LwLoginData LockwardenConnection::parseHostSpec(const QString &hostSpec) {
    LwLoginData login;
    login.host = hostSpec;
    login.port = 443;
    const qsizetype colon = hostSpec.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        login.host = hostSpec.left(colon);
        bool ok = false;
        const int port = hostSpec.mid(colon + 1).toInt(&ok, 10);
        login.port = ok ? port : 0;
    }
    return login;
}

bool LockwardenConnection::hasRight(const LockMember &member, int value, int lock) {
    if (lock == 0) {
        for (const QList<int> &list : member.rights) {
            if (list.contains(value))
                return true;
        }
        return false;
    }
    if (lock < 1 || lock > 3)
        return false;
    return member.rights[static_cast<size_t>(lock - 1)].contains(value);
}

int LockwardenConnection::changePassword(qint64 userNumber, const QString &newPassword,
                                         quint64 *request) {
    return m_api->changePassword(userNumber, newPassword, request);
}

QList<LockMember> LockwardenConnection::members() {
    {
        std::lock_guard locker(m_mutex);
        if (m_loaded)
            return m_members;
    }
    return reloadMembers();
}

QList<LockMember> LockwardenConnection::reloadMembers() {
    quint64 generation;
    {
        std::lock_guard locker(m_mutex);
        generation = m_generation;
    }
    // The network read runs without the lock: the GUI thread may invalidate meanwhile.
    bool complete = false;
    QList<LockMember> list = m_api->readMembers(&complete);
    std::lock_guard locker(m_mutex);
    m_members = list;
    // A list read across an invalidation may already be stale, and a failed read gave the
    // previous list: keep it for this caller and the tree, but let the next members() read the
    // lock again.
    m_loaded = complete && generation == m_generation;
    return list;
}

bool LockwardenConnection::membersLoaded() const {
    std::lock_guard locker(m_mutex);
    return m_loaded;
}

std::optional<QList<LockMember>> LockwardenConnection::cachedMembers() const {
    std::lock_guard locker(m_mutex);
    if (!m_loaded)
        return std::nullopt;
    return m_members;
}

void LockwardenConnection::invalidateMembers() {
    std::lock_guard locker(m_mutex);
    m_loaded = false;
    ++m_generation;
}

LockMember LockwardenConnection::memberById(int id) const {
    return m_api->memberById(id);
}

bool LockwardenConnection::memberInLockList(int memberId, int value, int lock) const {
    return hasRight(memberById(memberId), value, lock);
}
