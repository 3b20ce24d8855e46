#pragma once

#include "AuditEntry.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>

// The console's audit trail: append-only JSON lines in one directory, chained by SHA-256
// (AuditChain). record() writes the entry and hands it to the kernel before it returns, so an
// entry is on disk before the action's result is shown, and survives a crash of the console.
//
// Writers are serialised twice: a mutex between the threads of this process, and an exclusive
// lock on the file between processes (two consoles of one user, or two writers in a test).
// A writer that finds the file changed since its own last write reads the last line back
// before it continues the chain. A file that would grow past the rotation size is renamed to
// audit-NNNNNN.jsonl first and the chain goes on in a new audit.jsonl. Rotated files are never
// deleted: the chain can only be checked as a whole.
//
// When a write fails (disk full, no permission) the file is cut back to where it was, the
// entry is held back in memory, and writeFailed() is emitted once. The next write that works,
// through record() or retry(), first records the failure (since when, why, how many entries
// were held back or dropped), then the held-back entries in their order.
class AuditLog : public QObject {
    Q_OBJECT
public:
    // A trail in `directory` (created when missing); empty: the console's data location.
    explicit AuditLog(const QString &directory = QString(), QObject *parent = nullptr);
    ~AuditLog() override;

    // The console's one trail, in QStandardPaths::AppDataLocation.
    static AuditLog &instance();
    static QString defaultDirectory();
    static QString currentFileName() { return QStringLiteral("audit.jsonl"); }
    // The files of the trail in `directory`, oldest first: audit-000001.jsonl …, audit.jsonl.
    static QStringList chainFiles(const QString &directory);

    static constexpr qint64 defaultRotationBytes = 10 * 1024 * 1024;
    // Entries held back while writing fails; later ones are counted as dropped.
    static constexpr int maxHeldBack = 10000;

    void setDirectory(const QString &directory);
    QString directory() const;
    void setRotationBytes(qint64 bytes);

    // The console's user number written into every entry from now on.
    void setConsoleUser(qint64 userNumber);
    qint64 consoleUser() const { return m_consoleUser.load(); }
    QString osUser() const { return m_osUser; }
    // The program written into every entry from now on; empty (the console) leaves it out.
    // Set once at start, before any entry is written.
    void setOrigin(const QString &origin) { m_origin = origin; }

    // While one lives, every entry this thread writes names `approver` as the second
    // administrator of the action (a dual-control action's operation runs on a thread of its
    // own, so its entries all carry it).
    class ApproverScope {
    public:
        explicit ApproverScope(qint64 approver);
        ~ApproverScope();
        // The approver this thread's entries name now (0: none): for an entry written later
        // on another thread on behalf of this one.
        static qint64 current();
        ApproverScope(const ApproverScope &) = delete;
        ApproverScope &operator=(const ApproverScope &) = delete;

    private:
        qint64 m_previous;
    };

    // Writes `entry` with the current UTC time, the console's user number and the operating
    // system's user. 0 when written, else the errno of the failure (the entry is held back).
    // Any thread.
    int record(AuditEntry entry);
    // Writes what is held back, if anything. 0 when nothing is held back any more.
    int retry();
    bool failing() const;
    int heldBack() const;

Q_SIGNALS:
    // Writing stopped working (emitted once until it works again), on the writing thread.
    void writeFailed(const QString &reason);
    // Writing works again: the failure and `heldBack` entries were written, `dropped` are lost.
    void writeRecovered(int heldBack, int dropped);

private:
    int append(const AuditEntry *entry);
    // Writes the entries as one piece at the end of the trail. Called with m_mutex held.
    int writeEntries(const QList<AuditEntry> &entries);
    QString directoryLocked() const;

    mutable std::mutex m_mutex;
    QString m_directory;
    qint64 m_rotationBytes = defaultRotationBytes;
    std::atomic<qint64> m_consoleUser{0};
    const QString m_osUser;
    QString m_origin;

    // The file as this writer left it: its identity, its size and the hash of its last line.
    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_size = -1;
    QByteArray m_lastHash;

    bool m_failing = false;
    QDateTime m_failedSince;
    QString m_failure;
    QList<AuditEntry> m_held;
    int m_dropped = 0;
};
