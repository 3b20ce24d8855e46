#include "LwNetworkThread.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <mutex>

namespace {

std::mutex threadMutex;
QThread *networkThread = nullptr;

// Runs in the application object's destructor, on the main thread. Objects whose deletion was
// posted are deleted as the thread finishes, after its network managers have gone.
void stopNetworkThread() {
    QThread *thread = nullptr;
    {
        std::lock_guard locker(threadMutex);
        std::swap(thread, networkThread);
    }
    if (!thread)
        return;
    thread->quit();
    thread->wait();
    delete thread;
}

} // namespace

QThread *LwNetworkThread::instance() {
    std::lock_guard locker(threadMutex);
    if (!networkThread) {
        networkThread = new QThread;
        networkThread->setObjectName(QStringLiteral("lwNetwork"));
        networkThread->start();
        qAddPostRoutine(stopNetworkThread);
    }
    return networkThread;
}

void LwNetworkThread::adopt(QObject *object) {
    object->moveToThread(instance());
}

void LwNetworkThread::dispose(QObject *object) {
    if (!object)
        return;
    if (object->thread() == QThread::currentThread())
        delete object;
    else
        object->deleteLater();
}
