#pragma once

// Helpers of the audit trail suites: reading a trail's lines and entries back, and writing a
// trail of numbered entries to tamper with.

#include "audit/AuditAction.h"
#include "audit/AuditChain.h"
#include "audit/AuditEntry.h"
#include "audit/AuditLog.h"
#include "audit/AuditTableModel.h"
#include "audit/AuditVerifier.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace AuditTest {

inline QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The lines of a file without their line feeds (a last line without one included).
inline QList<QByteArray> lines(const QString &path) {
    QList<QByteArray> out = readBytes(path).split('\n');
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

inline bool writeLines(const QString &path, const QList<QByteArray> &lines) {
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + '\n';
    return writeBytes(path, bytes);
}

// Every entry of the trail in `directory`, oldest first.
inline QList<AuditEntry> entries(const QString &directory) {
    return AuditTableModel::read(AuditLog::chainFiles(directory));
}

// Every byte of every file of the trail.
inline QByteArray trailBytes(const QString &directory) {
    QByteArray bytes;
    for (const QString &file : AuditLog::chainFiles(directory))
        bytes += readBytes(file);
    return bytes;
}

// An entry that tells its number: detail "n=<number>".
inline AuditEntry numbered(int number) {
    return AuditEntry::of(AuditAction::remoteRelease)
        .onSystem(QStringLiteral("127.0.0.1:4433"), QStringLiteral("Tresor Süd"))
        .withPerson(770000 + number, number)
        .withCode(0)
        .withDetail(QStringLiteral("n=%1").arg(number));
}

inline QString numberOf(const AuditEntry &entry) {
    return entry.detail.startsWith(QLatin1String("n=")) ? entry.detail.mid(2) : entry.detail;
}

// Writes `list` as a trail file with the entries' own times, chained on from `prev`.
inline bool writeTrail(const QString &path, const QList<AuditEntry> &list,
                       QByteArray prev = AuditChain::zeroHash()) {
    QList<QByteArray> out;
    for (const AuditEntry &entry : list) {
        out << AuditChain::seal(prev, entry.members());
        prev = AuditChain::sha256Hex(out.last());
    }
    return writeLines(path, out);
}

// A line whose members were edited, with its own hash made anew, as a careful forger would.
inline QByteArray resealed(const QByteArray &line) {
    constexpr int edge = 9 + AuditChain::HashLength + 2; // {"prev":"…", and ,"hash":"…"}
    return AuditChain::seal(line.mid(9, AuditChain::HashLength),
                            line.mid(edge, line.size() - 2 * edge));
}

} // namespace AuditTest
