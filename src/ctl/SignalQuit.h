#pragma once

#include <QObject>

class QSocketNotifier;

// Ends a run of lockwarden-ctl on SIGINT, SIGTERM or SIGHUP as the console ends on quit: every
// wait returns at once, nothing more is sent, and the process leaves through its event loop
// (the signal handler itself only writes a byte into a pipe).
class SignalQuit : public QObject {
    Q_OBJECT
public:
    explicit SignalQuit(QObject *parent = nullptr);
    ~SignalQuit() override;

    // Whether a signal ended the run.
    bool received() const { return m_received; }

private:
    static void handle(int signal);
    void quit();

    QSocketNotifier *m_notifier = nullptr;
    bool m_received = false;
};
