#pragma once

#include "DesiredStateRow.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Reads a desired-state file and checks it against the lock list: every system it names must be
// in the list (by "host:port", "host" for port 443, or by server name). A malformed file gives
// one message naming the line and the column, and no rows.
class DesiredStateReader {
    Q_DECLARE_TR_FUNCTIONS(DesiredStateReader)
public:
    struct Result {
        QList<DesiredStateRow> rows;
        QString error; // empty when the file was read
        int errorLine = 0;
        int errorColumn = 0; // 1-based; 0 when the line as a whole is wrong
        bool ok() const { return error.isEmpty(); }
    };

    // `hostPorts`: the lock list as "host:port"; `serverNames`: server name → "host:port" of
    // the systems whose names are known.
    static Result read(const QByteArray &bytes, const QStringList &hostPorts,
                       const QHash<QString, QString> &serverNames);

    // "host" → "host:443"; "host:port" as it is.
    static QString hostPort(const QString &hostSpec);
    // "JJJJ-MM-TT" or "TT.MM.JJJJ"; a null date for an empty text; nothing when malformed.
    static std::optional<QDate> date(const QString &text);
};
