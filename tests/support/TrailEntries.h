#pragma once

// The entries of the console's trail in this process (AuditLog::instance()), oldest first,
// for suites that check what an action recorded. Header only: the suites that use it link the
// core, the support library does not.

#include "audit/AuditEntry.h"
#include "audit/AuditLog.h"

#include <QFile>
#include <QList>

namespace LwTest {

inline QList<AuditEntry> trailEntries() {
    QList<AuditEntry> entries;
    QFile file(AuditLog::instance().directory() + QStringLiteral("/audit.jsonl"));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (const std::optional<AuditEntry> entry = AuditEntry::fromLine(line))
            entries.append(*entry);
    }
    return entries;
}

} // namespace LwTest
