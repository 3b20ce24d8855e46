#pragma once

#include <QString>

#include <atomic>
#include <mutex>

namespace QKeychain {
class Job;
}

// Keeps the standard rights template's initial web password in the desktop's credential store
// (service "Lockwarden Studio", key "stdRights/stdPasswd"), never in a plain file. The calls
// block until the store has answered (the caller's event loop keeps turning meanwhile) or
// until a bounded wait has passed.
//
// When no credential store is reachable, or the store refuses the password (a locked keyring),
// the password is kept in memory for the running session only and read from there until the
// next successful write; isPersistent() turns false so that the user can be told.
class StdPasswordStore {
public:
    enum Result : int {
        ResultOk = 0,          // the credential store answered
        ResultSessionOnly = 1, // no store reachable: the password lives in memory only
        ResultFailed = 2,      // the store answered with an error (denied, not deletable…);
                               // a refused password is kept for the session all the same
    };

    static constexpr const char *defaultService = "Lockwarden Studio";
    static constexpr const char *passwordKey = "stdRights/stdPasswd";
    // Longest wait for one answer of the credential store.
    static constexpr int answerLimitMs = 15000;

    explicit StdPasswordStore(const QString &service = QString::fromLatin1(defaultService));
    virtual ~StdPasswordStore() = default;

    // Reads the password; an absent entry reads as "" with ResultOk.
    int read(QString *password);
    // Stores the password; an empty password removes the entry. A password the store does
    // not take is kept in memory (ResultSessionOnly or ResultFailed).
    int write(const QString &password);
    int remove();

    // False after an access found no reachable credential store: the password is then only
    // kept until the console ends.
    bool isPersistent() const { return m_persistent.load(); }

    QString service() const { return m_service; }

private:
    // Starts `job` and waits for it; returns the job's QKeychain error code, or -1 when the
    // store did not answer in time. The job deletes itself.
    int runJob(QKeychain::Job *job, QString *readText);
    int runOnOwnerThread(QKeychain::Job *job, QString *readText);
    static bool unreachable(int error);

    const QString m_service;
    std::mutex m_mutex; // guards m_sessionPassword and m_hasSessionPassword
    QString m_sessionPassword;
    bool m_hasSessionPassword = false;
    std::atomic<bool> m_persistent{true};
};
