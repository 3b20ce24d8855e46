/*
 * Starts staffdir-sim as a child process with port 0, reads its output line by line until an
 * "http=" line gives the chosen port and a "ready" line ends start-up, and stops it with
 * terminate, then kill. start() calls stop() first, so a second start replaces the running
 * process; m_port stays 0 whenever start-up has not succeeded.
 */
#include "StaffdirSim.h"

#include "TestSupport.h"

#include <QDeadlineTimer>

namespace LwTest {

StaffdirSim::~StaffdirSim() {
    stop();
}

bool StaffdirSim::start(const QStringList &arguments) {
    stop();
    m_error.clear();
    const QString program = simDirectory() + QStringLiteral("/staffdir-sim");
    // Must come before start(), as the modifier runs in the forked child.
    LwTest::endWithTest(m_process);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program,
                    QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    if (!m_process.waitForStarted(30000)) {
        m_error = QStringLiteral("%1: %2").arg(program, m_process.errorString());
        return false;
    }
    // Start-up is not a timed behaviour under test; the limit only keeps a broken stand-in
    // from hanging the suite (generating a large directory takes a few seconds).
    QDeadlineTimer deadline(120000);
    QByteArray output;
    while (!deadline.hasExpired()) {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            output += line + '\n';
            if (line.startsWith("http=")) {
                m_port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
            } else if (line == "ready") {
                if (m_port != 0) {
                    return true;
                }
                m_error = QStringLiteral("no port announced: ") + QString::fromUtf8(output);
                stop();
                return false;
            }
        }
        if (m_process.state() != QProcess::Running) {
            m_error = QStringLiteral("staffdir-sim ended: ") + QString::fromUtf8(output);
            return false;
        }
        // Waits at most 100 ms, so the state and deadline checks run again even when the process
        // prints nothing.
        m_process.waitForReadyRead(100);
    }
    m_error = QStringLiteral("staffdir-sim did not get ready: ") + QString::fromUtf8(output);
    stop();
    return false;
}

void StaffdirSim::stop() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    m_port = 0;
}

QString StaffdirSim::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

} // namespace LwTest
