#pragma once

#include <QByteArray>
#include <QString>

class QProcess;

namespace LwTest {

// Points the native and INI per-user settings and the per-user data location (XDG_DATA_HOME)
// of this process at a private temporary directory (removed at exit), so tests never read or
// write a developer's real settings or audit trail. Call before the first settings object is
// created. Returns the directory.
QString isolateSettings();

// Every byte of every file in the isolated settings directory (sync the settings first), so a
// test can prove that a secret never landed in a settings file.
QByteArray isolatedSettingsBytes();

// Directory holding the built stand-ins (lockbox-sim, staffdir-sim).
QString simDirectory();

// The project's source directory.
QString sourceDirectory();

// Makes a stand-in started by `process` end when this test process ends, however it ends: a
// crashed test otherwise leaves the stand-in holding the test log open until the test runner's
// time limit. Call before start().
void endWithTest(QProcess &process);

} // namespace LwTest
