#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace LwTest {

// Runs the built staffdir-sim on a free loopback port for the length of a test.
class StaffdirSim {
public:
    StaffdirSim() = default;
    ~StaffdirSim();
    StaffdirSim(const StaffdirSim &) = delete;
    StaffdirSim &operator=(const StaffdirSim &) = delete;

    // Starts the stand-in with `--port 0` plus `arguments` and waits until it prints "ready".
    // Returns false (with the reason in errorString()) when it did not come up.
    bool start(const QStringList &arguments = {});
    void stop();

    quint16 port() const { return m_port; }
    // "127.0.0.1:PORT", as typed into the host dialog.
    QString host() const;
    QString errorString() const { return m_error; }

private:
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace LwTest
