#pragma once

class QObject;
class QThread;

// The thread on which the console's lock API clients live and all of their network traffic
// happens. Their replies are then read and parsed without waiting for the GUI thread, however
// busy it is building rows, and a polling worker's request goes out at once.
//
// Started on first use; stopped when the application object goes (objects handed to dispose()
// by then are deleted as the thread finishes).
class LwNetworkThread {
public:
    // The thread, started if it is not running yet. Needs an application object.
    static QThread *instance();
    // Moves `object` (without a parent, living on the calling thread) to the network thread.
    static void adopt(QObject *object);
    // Deletes `object` on its own thread: at once when that is the calling thread, else when that
    // thread's event loop next turns.
    static void dispose(QObject *object);
};
