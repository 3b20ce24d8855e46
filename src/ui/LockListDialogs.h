#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Lock list files, chosen in the platform's file dialogs; the directory last used is kept in
// the settings. saveHostFile writes the hosts and returns the file's name, or an empty string
// when nothing was written; a failed write leaves any earlier file as it was. loadHostFile
// returns the file's name followed by its hosts, or nothing.
class LockListDialogs {
public:
    static QString saveHostFile(QWidget *parent, const QStringList &hosts);
    static QStringList loadHostFile(QWidget *parent);
};
