#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What checking the audit trail found: intact with its number of entries and last hash, or the
// first line that breaks the chain.
struct AuditVerdict {
    enum Problem : int {
        None = 0,
        Malformed = 1,  // a line that is no entry of the trail
        Changed = 2,    // an entry that does not match its own hash
        Unlinked = 3,   // "prev" is not the hash of the line before (removed, moved, missing file)
        Cut = 4,        // the last line has no line end (the file was truncated)
        Unreadable = 5, // the file cannot be read
    };
    int problem = None;
    qint64 entries = 0; // entries checked before the problem, or all
    QString file;       // where the problem is
    qint64 line = 0;    // 1-based line in `file`
    QByteArray lastHash;

    bool intact() const { return problem == None; }
};

// Checks the chain of audit trail files, oldest first: the first line of the first file
// follows 64 zeros, and every file continues the one before it.
class AuditVerifier {
public:
    static AuditVerdict verify(const QStringList &files);
    // The same for the bytes of one file, named `file` in the verdict.
    static AuditVerdict verifyBytes(const QByteArray &bytes, const QString &file = QString());
    // The report for auditors: "OK: N entries" (and the last hash on a second line), or
    // "BROKEN: FILE line N: reason".
    static QString report(const AuditVerdict &verdict);
};
