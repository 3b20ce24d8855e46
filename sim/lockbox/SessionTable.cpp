/*
 * Creates and looks up one box's sessions, ranking them by the counter clock_, which advances on
 * every create and every successful find, rather than by wall time.
 */
#include "SessionTable.h"

#include <QRandomGenerator>

QString SessionTable::create(qint64 memberId) {
    // A full table first drops the entry with the smallest lastUse, found by a linear scan.
    if (sessions_.size() >= MaxSessions) {
        auto oldest = sessions_.begin();
        for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        }
        sessions_.erase(oldest);
    }
    QString id;
    // Four random 32-bit words, each written as 8 zero-padded hex digits, make the 32-character
    // id; if the id clashes with an existing one, a new one is drawn.
    do {
        quint32 words[4];
        QRandomGenerator::system()->fillRange(words);
        id.clear();
        for (quint32 w : words)
            id += QStringLiteral("%1").arg(w, 8, 16, QLatin1Char('0'));
    } while (sessions_.contains(id));
    Session s;
    s.memberId = memberId;
    s.lastUse = ++clock_;
    sessions_.insert(id, s);
    return id;
}

Session *SessionTable::find(const QString &id) {
    if (id.isEmpty())
        return nullptr;
    auto it = sessions_.find(id);
    if (it == sessions_.end())
        return nullptr;
    it->lastUse = ++clock_;
    return &it.value();
}
