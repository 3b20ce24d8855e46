#include "DocumentThreads.h"

#include <QThreadPool>

QThreadPool *DocumentThreads::pool() {
    static QThreadPool threads;
    static const bool configured = [] {
        threads.setExpiryTimeout(0); // a thread ends once its queue is empty
        return true;
    }();
    Q_UNUSED(configured);
    return &threads;
}
