#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A logged-in session of one box, with the result of its last query waiting to be fetched.
struct Session {
    qint64 memberId = 0;
    quint64 lastUse = 0;
    bool hasResult = false;
    QList<QStringList> rows;
    qsizetype nextRow = 0;
};

// Sessions of one box, keyed by their id (32 hex characters). The least recently used session
// is forgotten when the table is full.
class SessionTable {
public:
    static constexpr int MaxSessions = 512;

    QString create(qint64 memberId);
    // The session, or null when the id is unknown. Marks it as used.
    Session *find(const QString &id);
    void clear() { sessions_.clear(); }
    int size() const { return static_cast<int>(sessions_.size()); }

private:
    QHash<QString, Session> sessions_;
    quint64 clock_ = 0;
};
