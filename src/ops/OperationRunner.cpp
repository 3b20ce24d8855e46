#include "OperationRunner.h"

#include "LockOperation.h"
#include "locks/LockFleet.h"

OperationRunner::OperationRunner(LockFleet &fleet, QObject *parent)
    : QObject(parent), m_fleet(fleet) {
    m_pool.setMaxThreadCount(maxThreads);
    m_pool.setExpiryTimeout(30000);
}

OperationRunner::~OperationRunner() {
    // An operation whose thread did not end in time is left as it is: it may still use itself.
    if (!shutdown(10000))
        return;
    for (qsizetype i = 0; i < m_operations.size(); ++i)
        m_fleet.releaseRecords();
    qDeleteAll(m_operations);
}

LockOperation *OperationRunner::start(LockOperation *operation) {
    m_operations.append(operation);
    ++m_running;
    m_fleet.holdRecords();
    // The operation goes once its thread has left it for good: the call that ends it is queued
    // after the operation's last signal, when its thread no longer touches it.
    m_pool.start([this, operation] {
        operation->execute();
        QMetaObject::invokeMethod(
            this, [this, operation] { ended(operation); }, Qt::QueuedConnection);
    });
    return operation;
}

void OperationRunner::ended(LockOperation *operation) {
    if (!m_operations.removeOne(operation))
        return;
    --m_running;
    m_fleet.releaseRecords();
    operation->deleteLater();
    if (m_running == 0)
        emit idle();
}

void OperationRunner::cancelAll() {
    for (LockOperation *operation : std::as_const(m_operations))
        operation->cancel();
}

bool OperationRunner::shutdown(int deadlineMs) {
    cancelAll();
    return m_pool.waitForDone(deadlineMs);
}
