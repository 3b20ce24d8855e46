// The standard rights template read back from a settings file: the input is written as an INI
// file into a private directory, checked and read through QSettings, as the console reads its
// own file.
#include "FuzzCheck.h"

#include "settings/Configurations.h"
#include "settings/SettingsFileCheck.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QTemporaryDir &privateDir() {
    static QTemporaryDir *const dir = [] {
        auto *d = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/lw-fuzz-XXXXXX"));
        // Nothing may reach a real user's settings.
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, d->path());
            QSettings::setPath(format, QSettings::SystemScope, d->path());
        }
        return d;
    }();
    return *dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // One file name for every input, so QSettings's cache of parsed files stays one entry; a
    // new modification time each time makes it read the file again.
    static qint64 counter = 0;
    const QString fileName = privateDir().filePath(QStringLiteral("settings.conf"));
    {
        QFile file(fileName);
        LW_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        LW_FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) ==
                      static_cast<qint64>(size));
        LW_FUZZ_CHECK(file.setFileTime(QDateTime::fromSecsSinceEpoch(1'000'000'000 + ++counter),
                                       QFileDevice::FileModificationTime));
    }
    LW_FUZZ_CHECK(SettingsFileCheck::repair(fileName) >= 0);
    const QSettings settings(fileName, QSettings::IniFormat);
    const StdRights rights = Configurations::stdRightsIn(settings);
    LW_FUZZ_CHECK(rights.password.isEmpty());
    for (size_t lock = 0; lock < rights.rights.size(); ++lock) {
        const QList<int> &ids = rights.rights[lock];
        for (qsizetype i = 0; i < ids.size(); ++i) {
            // Right ids 0 to 98, ascending, each once, each set to 1 in the file.
            LW_FUZZ_CHECK(ids.at(i) >= 0 && ids.at(i) <= 98);
            LW_FUZZ_CHECK(i == 0 || ids.at(i - 1) < ids.at(i));
            const QString key = QStringLiteral("stdRights/%1_%2").arg(ids.at(i)).arg(lock + 1);
            LW_FUZZ_CHECK(settings.value(key).toInt() == 1);
        }
    }
    // Reading twice gives the same template.
    LW_FUZZ_CHECK(Configurations::stdRightsIn(settings).rights == rights.rights);
    return 0;
}
