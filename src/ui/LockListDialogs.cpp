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
    if (const std::optional<QString> dir = LockListFile::directoryOf(name))
        settings.setLoadHostDirectory(*dir);

    // Written beside the target and renamed over it only when complete: a failed save never
    // leaves a truncated or damaged list behind.
    const QByteArray bytes = LockListFile::write(hosts);
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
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

    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        FileDialogs::question(
            parent, caption(),
            QCoreApplication::translate("Configurations", "Die Datei konnte nicht gelesen werden"),
            QMessageBox::Cancel);
        return {};
    }
    // Piece by piece, so that a large file is never held in memory at once.
    LockListFile::Reader reader;
    char buffer[LockListFile::PieceLimit + 1];
    for (;;) {
        const qint64 length = file.readLine(buffer, sizeof buffer);
        if (length <= 0)
            break; // end of the file or a read error
        reader.addPiece(QByteArray(buffer, length));
    }
    return QStringList{name} + reader.hosts();
}
