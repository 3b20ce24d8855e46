#include "StdPasswordStore.h"

#include "util/Wait.h"

#include <QCoreApplication>
#include <QThread>
#include <qt6keychain/keychain.h>

StdPasswordStore::StdPasswordStore(const QString &service) : m_service(service) {}

bool StdPasswordStore::unreachable(int error) {
    // -1: no answer in time. Without a session bus the secret service backend reports
    // OtherError at once.
    return error < 0 || error == QKeychain::NoBackendAvailable ||
           error == QKeychain::NotImplemented || error == QKeychain::OtherError;
}

int StdPasswordStore::read(QString *password) {
    {
        // A password the store did not take is the one in use until the console ends.
        std::lock_guard locker(m_mutex);
        if (m_hasSessionPassword) {
            *password = m_sessionPassword;
            return ResultSessionOnly;
        }
    }
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(QString::fromLatin1(passwordKey));
    QString text;
    const int error = runOnOwnerThread(job, &text);
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound) {
        m_persistent = true;
        *password = error == QKeychain::NoError ? text : QString();
        return ResultOk;
    }
    std::lock_guard locker(m_mutex);
    *password = m_sessionPassword;
    if (unreachable(error)) {
        m_persistent = false;
        return ResultSessionOnly;
    }
    return ResultFailed;
}

int StdPasswordStore::write(const QString &password) {
    if (password.isEmpty())
        return remove();
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(QString::fromLatin1(passwordKey));
    job->setTextData(password);
    const int error = runOnOwnerThread(job, nullptr);
    std::lock_guard locker(m_mutex);
    if (error == QKeychain::NoError) {
        m_persistent = true;
        m_sessionPassword.clear();
        m_hasSessionPassword = false;
        return ResultOk;
    }
    // Unreachable or refused (a locked keyring, access denied): the password is kept in memory
    // for the running session.
    m_persistent = false;
    m_sessionPassword = password;
    m_hasSessionPassword = true;
    return unreachable(error) ? ResultSessionOnly : ResultFailed;
}

int StdPasswordStore::remove() {
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(QString::fromLatin1(passwordKey));
    const int error = runOnOwnerThread(job, nullptr);
    std::lock_guard locker(m_mutex);
    m_sessionPassword.clear();
    m_hasSessionPassword = false;
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound) {
        m_persistent = true;
        return ResultOk;
    }
    if (unreachable(error)) {
        m_persistent = false;
        return ResultSessionOnly;
    }
    return ResultFailed;
}

int StdPasswordStore::runOnOwnerThread(QKeychain::Job *job, QString *readText) {
    // The keychain's job queue is a single object of the application thread; a call from a
    // worker thread hands the job over and blocks until that thread has run it.
    QCoreApplication *app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread())
        return runJob(job, readText);
    job->moveToThread(app->thread());
    int error = -1;
    QMetaObject::invokeMethod(
        app, [this, job, readText, &error] { error = runJob(job, readText); },
        Qt::BlockingQueuedConnection);
    return error;
}

int StdPasswordStore::runJob(QKeychain::Job *job, QString *readText) {
    job->setInsecureFallback(false);
    job->setAutoDelete(true);

    Wait answer;
    int error = -1;
    // The connection belongs to the wait: when the wait ends early it is dropped with it, and
    // the job, still queued or running, deletes itself once it has finished.
    QObject::connect(job, &QKeychain::Job::finished, answer.receiver(), [&](QKeychain::Job *done) {
        error = done->error();
        if (readText != nullptr && error == QKeychain::NoError)
            *readText = static_cast<QKeychain::ReadPasswordJob *>(done)->textData();
        answer.notify();
    });
    job->start();
    answer.until(
        QDeadlineTimer(answerLimitMs), [&] { return error != -1; }, nullptr, Wait::NoUserInput);
    return error;
}
