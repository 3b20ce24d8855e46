#include "TestSupport.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtGlobal>

namespace LwTest {

QString isolateSettings() {
    static QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    return dir.path();
}

QString simDirectory() { return qEnvironmentVariable("LW_SIM_DIR"); }

QString sourceDirectory() { return qEnvironmentVariable("LW_SOURCE_DIR"); }

} // namespace LwTest
