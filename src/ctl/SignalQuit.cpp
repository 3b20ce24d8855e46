/*
 * Turns SIGINT, SIGTERM and SIGHUP into a call of quit() from the event loop: the handler writes
 * one byte into a non-blocking pipe whose read end a socket notifier watches.
 */
#include "SignalQuit.h"

#include "util/Wait.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipeEnds[2] = {-1, -1};
constexpr int handledSignals[] = {SIGINT, SIGTERM, SIGHUP};

} // namespace

SignalQuit::SignalQuit(QObject *parent) : QObject(parent) {
    // Without a pipe no handler is installed, and the signals keep their default action.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalQuit::quit);
    struct sigaction action {};
    action.sa_handler = &SignalQuit::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : handledSignals)
        ::sigaction(signal, &action, nullptr);
}

// Default actions are restored before the pipe closes, so no handler writes into a closed
// descriptor.
SignalQuit::~SignalQuit() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : handledSignals)
        ::sigaction(signal, &action, nullptr);
    for (int &end : pipeEnds) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void SignalQuit::handle(int) {
    const char byte = 1;
    // Async-signal-safe; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
}

void SignalQuit::quit() {
    char bytes[16];
    // Drains every pending byte, since several signals may have arrived; the non-blocking read end
    // ends the loop once it is empty.
    while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
    m_received = true;
    Wait::beginQuit();
    QCoreApplication::quit();
}
