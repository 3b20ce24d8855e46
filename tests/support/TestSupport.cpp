#include "TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtGlobal>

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

} // namespace LwTest
