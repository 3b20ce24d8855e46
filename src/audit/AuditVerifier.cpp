/*
 * Checks the audit trail as one hash chain, line by line, and stops at the first line that breaks
 * it. verify() keeps the running hash `prev` from one file to the next, starting from AuditChain's
 * zero hash, so a file's first line must follow the last line of the file before it. verifyBytes()
 * runs the same check on a single buffer. verifyLines() fills the shared AuditVerdict, and
 * report() turns that verdict into text.
 */
#include "AuditVerifier.h"

#include "AuditChain.h"

#include <QFile>

namespace {

// Checks the lines of one file's bytes after a line with hash `prev`; updates the verdict.
void verifyLines(const QByteArray &bytes, QByteArray &prev, AuditVerdict &verdict) {
    // The line counter starts again for each file, so verdict.line always counts within
    // verdict.file.
    qint64 line = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        ++line;
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            verdict.problem = AuditVerdict::Cut;
            verdict.line = line;
            return;
        }
        const QByteArrayView text(bytes.constData() + start, end - start);
        const AuditChain::Check check = AuditChain::check(text, prev);
        if (check != AuditChain::Intact) {
            verdict.problem = check; // the check's codes are the verdict's
            verdict.line = line;
            return;
        }
        // The hash of the line's text, without its '\n', is what the next line must name. It lives
        // in the caller's `prev`, so it carries over into the next file.
        prev = AuditChain::sha256Hex(text);
        ++verdict.entries;
        start = end + 1;
    }
}

} // namespace

AuditVerdict AuditVerifier::verify(const QStringList &files) {
    AuditVerdict verdict;
    QByteArray prev = AuditChain::zeroHash();
    for (const QString &name : files) {
        // The file is named before it is opened, so an Unreadable verdict points at the file that
        // failed.
        verdict.file = name;
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            verdict.problem = AuditVerdict::Unreadable;
            return verdict;
        }
        const QByteArray bytes = file.readAll();
        // A read error is reported as Unreadable. Without this check, partial data would be judged
        // as Cut or Unlinked.
        if (file.error() != QFileDevice::NoError) {
            verdict.problem = AuditVerdict::Unreadable;
            return verdict;
        }
        verifyLines(bytes, prev, verdict);
        if (!verdict.intact())
            return verdict;
    }
    // Only reached when every file is intact. With no files at all, the verdict is intact with 0
    // entries and the zero hash.
    verdict.lastHash = prev;
    return verdict;
}

AuditVerdict AuditVerifier::verifyBytes(const QByteArray &bytes, const QString &file) {
    AuditVerdict verdict;
    verdict.file = file;
    QByteArray prev = AuditChain::zeroHash();
    verifyLines(bytes, prev, verdict);
    if (verdict.intact())
        verdict.lastHash = prev;
    return verdict;
}

QString AuditVerifier::report(const AuditVerdict &verdict) {
    if (verdict.intact())
        return QStringLiteral("OK: %1 entries\nlast hash: %2")
            .arg(verdict.entries)
            .arg(QString::fromLatin1(verdict.lastHash));
    QString reason;
    switch (verdict.problem) {
    case AuditVerdict::Malformed:
        reason = QStringLiteral("not an entry of the audit trail");
        break;
    case AuditVerdict::Changed:
        reason = QStringLiteral("the entry was changed (it does not match its own hash)");
        break;
    case AuditVerdict::Unlinked:
        reason = verdict.line == 1 ? QStringLiteral("does not continue the file before it (a "
                                                    "file is missing, or the files are out of "
                                                    "order)")
                                   : QStringLiteral("does not follow the line before it (a line "
                                                    "was removed, moved or inserted)");
        break;
    case AuditVerdict::Cut:
        reason = QStringLiteral("the line is cut off (the file was truncated)");
        break;
    // Unreadable and any other code end up here.
    default:
        reason = QStringLiteral("the file cannot be read");
        break;
    }
    // An Unreadable verdict has no line, so the report leaves the line number out.
    if (verdict.problem == AuditVerdict::Unreadable)
        return QStringLiteral("BROKEN: %1: %2").arg(verdict.file, reason);
    return QStringLiteral("BROKEN: %1 line %2: %3").arg(verdict.file).arg(verdict.line).arg(reason);
}
