#include "TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtGlobal>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace LwTest {

QString isolateSettings() {
    static QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    // The per-user data location (the console's audit trail) as well.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data")));
    return dir.path();
}

QByteArray isolatedSettingsBytes() {
    QByteArray bytes;
    QDirIterator files(isolateSettings(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    return bytes;
}

QString simDirectory() {
    return qEnvironmentVariable("LW_SIM_DIR");
}

QString sourceDirectory() {
    return qEnvironmentVariable("LW_SOURCE_DIR");
}

void endWithTest(QProcess &process) {
    const pid_t test = getpid();
    process.setChildProcessModifier([test] {
        // Runs in the child between fork and exec: async-signal-safe calls only.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != test) // the test ended before the signal was armed
            _exit(1);
    });
}

} // namespace LwTest
