/*
 * Lets the user pick a lock list file, remembers its directory in the settings, then writes the
 * hosts through QSaveFile or reads them with LockListFile. Failures are reported through
 * FileDialogs::question with only a Cancel button, so tests can answer them from the queue as
 * well. Both functions return empty when the dialog is cancelled or the file fails.
 */
#include "LockListDialogs.h"

#include "FileDialogs.h"
#include "locks/LockListFile.h"
#include "settings/Configurations.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

namespace {

// The title of the lock list file dialogs, in the language of the user interface.
QString caption() {
    // Translated in the Configurations context, as are the error messages below.
    return QCoreApplication::translate("Configurations", "IP Listendatei");
}

const QString filter = QStringLiteral("*.csv");

} // namespace

QString LockListDialogs::saveHostFile(QWidget *parent, const QStringList &hosts) {
    Configurations &settings = Configurations::instance();
    const QString name =
        FileDialogs::saveFileName(parent, caption(), settings.loadHostDirectory(), filter);
    if (name.isEmpty())
        return QString();
    // The directory is remembered even when the write below fails.
    if (const std::optional<QString> dir = LockListFile::directoryOf(name))
        settings.setLoadHostDirectory(*dir);

    // Written beside the target and renamed over it only when complete: a failed save never
    // leaves a truncated or damaged list behind.
    const QByteArray bytes = LockListFile::write(hosts);
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // Discards the temporary file; the existing target is left untouched.
        file.cancelWriting();
        FileDialogs::question(parent, caption(),
                              QCoreApplication::translate(
                                  "Configurations", "Die Datei konnte nicht gespeichert werden"),
                              QMessageBox::Cancel);
        return QString();
    }
    return name;
}

QStringList LockListDialogs::loadHostFile(QWidget *parent) {
    Configurations &settings = Configurations::instance();
    const QString name =
        FileDialogs::openFileName(parent, caption(), settings.loadHostDirectory(), filter);
    if (name.isEmpty())
        return {};
    if (const std::optional<QString> dir = LockListFile::directoryOf(name))
        settings.setLoadHostDirectory(*dir);

    const std::optional<QStringList> hosts = LockListFile::readFile(name);
    if (!hosts) {
        FileDialogs::question(
            parent, caption(),
            QCoreApplication::translate("Configurations", "Die Datei konnte nicht gelesen werden"),
            QMessageBox::Cancel);
        return {};
    }
    // The name comes first, so a readable file without hosts still gives a one-element list,
    // unlike the empty result on failure.
    return QStringList{name} + *hosts;
}
