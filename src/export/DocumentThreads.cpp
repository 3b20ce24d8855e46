#include "DocumentThreads.h"

#include <QThreadPool>

QThreadPool *DocumentThreads::pool() {
    static QThreadPool *const threads = [] {
        static QThreadPool pool;
        pool.setExpiryTimeout(0); // a thread ends once its queue is empty
        return &pool;
    }();
    return threads;
}
