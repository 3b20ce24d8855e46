#include "AuditLog.h"

#include "AuditAction.h"
#include "AuditChain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Largest last line read back from a file written by someone else.
constexpr qint64 maxLineBytes = 1024 * 1024;

// An open file descriptor, closed (and so unlocked) when it goes.
class Descriptor {
public:
    Descriptor() = default;
    ~Descriptor() { reset(-1); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    // Gives the descriptor up without closing it.
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

QString operatingSystemUser() {
    char buffer[4096];
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    const QString name = qEnvironmentVariable("USER");
    return name.isEmpty() ? QString::number(getuid()) : name;
}

int lastError() {
    return errno != 0 ? errno : EIO;
}

// Opens `path` for appending (created 0600) and locks it exclusively. A file renamed away by
// another writer's rotation while this one waited for the lock is left for the new one.
int openLocked(const QByteArray &path, Descriptor &out, struct stat &info) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        Descriptor file;
        file.reset(::open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
        if (file.get() < 0)
            return lastError();
        while (::flock(file.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                return lastError();
        }
        if (::fstat(file.get(), &info) != 0)
            return lastError();
        struct stat named {};
        if (::stat(path.constData(), &named) == 0 && named.st_dev == info.st_dev &&
            named.st_ino == info.st_ino) {
            out.reset(file.release());
            return 0;
        }
    }
    return EAGAIN;
}

// The last line of an open file (without its line feed) and whether the file ends with a line
// feed; false when it cannot be read.
bool readLastLine(int fd, qint64 size, QByteArray *line, bool *endsWithNewline) {
    line->clear();
    *endsWithNewline = true;
    if (size <= 0)
        return true;
    char last = 0;
    if (::pread(fd, &last, 1, size - 1) != 1)
        return false;
    *endsWithNewline = last == '\n';
    const qint64 end = *endsWithNewline ? size - 1 : size;
    QByteArray tail;
    qint64 from = end;
    // Backwards in pieces until the line feed before the last line; a longer line than any the
    // trail writes is taken as far as it was read (its hash breaks the chain there anyway).
    while (from > 0 && end - from < maxLineBytes) {
        const qint64 step = std::min<qint64>(4096, from);
        from -= step;
        QByteArray piece(step, Qt::Uninitialized);
        if (::pread(fd, piece.data(), size_t(step), from) != step)
            return false;
        const qsizetype newline = piece.lastIndexOf('\n');
        tail.prepend(piece);
        if (newline >= 0) {
            *line = tail.mid(newline + 1);
            return true;
        }
    }
    *line = tail;
    return true;
}

// Hash of the last line of the newest rotated file, or the zero hash when there is none.
QByteArray rotatedLastHash(const QString &directory) {
    const QStringList files = AuditLog::chainFiles(directory);
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        if (files[i].endsWith(QLatin1Char('/') + AuditLog::currentFileName()))
            continue;
        Descriptor file;
        file.reset(::open(QFile::encodeName(files[i]).constData(), O_RDONLY | O_CLOEXEC));
        struct stat info {};
        QByteArray line;
        bool newline = true;
        if (file.get() >= 0 && ::fstat(file.get(), &info) == 0 &&
            readLastLine(file.get(), info.st_size, &line, &newline) && info.st_size > 0)
            return AuditChain::sha256Hex(line);
        break;
    }
    return AuditChain::zeroHash();
}

const QRegularExpression &rotatedPattern() {
    static const QRegularExpression pattern(QStringLiteral("^audit-(\\d{6,})\\.jsonl$"));
    return pattern;
}

QString rotatedName(const QString &directory) {
    qint64 next = 1;
    const QStringList names =
        QDir(directory).entryList({QStringLiteral("audit-*.jsonl")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = rotatedPattern().match(name);
        if (match.hasMatch())
            next = std::max(next, match.captured(1).toLongLong() + 1);
    }
    return directory + QStringLiteral("/audit-%1.jsonl").arg(next, 6, 10, QLatin1Char('0'));
}

int writeAll(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (n == 0)
            return EIO;
        done += n;
    }
    return 0;
}

} // namespace

AuditLog::AuditLog(const QString &directory, QObject *parent)
    : QObject(parent), m_directory(directory), m_osUser(operatingSystemUser()) {}

AuditLog::~AuditLog() = default;

AuditLog &AuditLog::instance() {
    // Kept until the process ends: pool threads may still record while statics are destroyed.
    static AuditLog *const log = new AuditLog;
    return *log;
}

QString AuditLog::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QStringList AuditLog::chainFiles(const QString &directory) {
    const QDir dir(directory);
    QList<std::pair<qint64, QString>> rotated;
    const QStringList names =
        dir.entryList({QStringLiteral("audit-*.jsonl")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = rotatedPattern().match(name);
        if (match.hasMatch())
            rotated.append({match.captured(1).toLongLong(), dir.filePath(name)});
    }
    std::sort(rotated.begin(), rotated.end());
    QStringList files;
    for (const auto &file : std::as_const(rotated))
        files << file.second;
    if (dir.exists(currentFileName()))
        files << dir.filePath(currentFileName());
    return files;
}

void AuditLog::setDirectory(const QString &directory) {
    std::lock_guard locker(m_mutex);
    m_directory = directory;
    m_size = -1;
}

QString AuditLog::directory() const {
    std::lock_guard locker(m_mutex);
    return directoryLocked();
}

QString AuditLog::directoryLocked() const {
    return m_directory.isEmpty() ? defaultDirectory() : m_directory;
}

void AuditLog::setRotationBytes(qint64 bytes) {
    std::lock_guard locker(m_mutex);
    m_rotationBytes = bytes;
}

void AuditLog::setConsoleUser(qint64 userNumber) {
    m_consoleUser.store(userNumber);
}

namespace {

thread_local qint64 currentApprover = 0;

} // namespace

AuditLog::ApproverScope::ApproverScope(qint64 approver) : m_previous(currentApprover) {
    currentApprover = approver;
}

AuditLog::ApproverScope::~ApproverScope() {
    currentApprover = m_previous;
}

qint64 AuditLog::ApproverScope::current() {
    return currentApprover;
}

int AuditLog::record(AuditEntry entry) {
    entry.time = QDateTime::currentDateTimeUtc();
    if (entry.approver == 0)
        entry.approver = currentApprover;
    entry.consoleUser = m_consoleUser.load();
    entry.osUser = m_osUser;
    entry.origin = m_origin;
    return append(&entry);
}

int AuditLog::retry() {
    return append(nullptr);
}

bool AuditLog::failing() const {
    std::lock_guard locker(m_mutex);
    return m_failing;
}

int AuditLog::heldBack() const {
    std::lock_guard locker(m_mutex);
    return int(m_held.size());
}

int AuditLog::append(const AuditEntry *entry) {
    int code = 0;
    bool failedNow = false;
    bool recovered = false;
    int held = 0;
    int dropped = 0;
    QString reason;
    {
        std::lock_guard locker(m_mutex);
        QList<AuditEntry> batch;
        if (m_failing) {
            // The failure first, then what could not be written meanwhile, in its order.
            AuditEntry failure = AuditEntry::of(AuditAction::auditFailure)
                                     .withOutcome(AuditAction::failed)
                                     .withDetail(QStringLiteral("since=%1 held=%2 dropped=%3 "
                                                                "error=%4")
                                                     .arg(m_failedSince.toString(Qt::ISODateWithMs))
                                                     .arg(m_held.size())
                                                     .arg(m_dropped)
                                                     .arg(m_failure));
            failure.time = QDateTime::currentDateTimeUtc();
            failure.consoleUser = m_consoleUser.load();
            failure.osUser = m_osUser;
            failure.origin = m_origin;
            batch.reserve(m_held.size() + 2);
            batch.append(failure);
            batch.append(m_held);
        }
        if (entry)
            batch.append(*entry);
        if (batch.isEmpty())
            return 0;
        code = writeEntries(batch);
        if (code == 0) {
            if (m_failing) {
                recovered = true;
                held = int(m_held.size());
                dropped = m_dropped;
                m_failing = false;
                m_held.clear();
                m_dropped = 0;
            }
        } else {
            if (!m_failing) {
                m_failing = true;
                m_failedSince = entry ? entry->time : QDateTime::currentDateTimeUtc();
                failedNow = true;
            }
            m_failure = qt_error_string(code);
            reason = m_failure;
            if (entry) {
                if (m_held.size() < maxHeldBack)
                    m_held.append(*entry);
                else
                    ++m_dropped;
            }
        }
    }
    if (failedNow)
        emit writeFailed(reason);
    if (recovered)
        emit writeRecovered(held, dropped);
    return code;
}

int AuditLog::writeEntries(const QList<AuditEntry> &entries) {
    const QString directory = directoryLocked();
    if (directory.isEmpty())
        return ENOENT;
    const QByteArray path = QFile::encodeName(directory + QLatin1Char('/') + currentFileName());
    Descriptor file;
    struct stat info {};
    int code = openLocked(path, file, info);
    if (code == ENOENT) {
        if (!QDir().mkpath(directory))
            return lastError();
        code = openLocked(path, file, info);
    }
    if (code != 0)
        return code;

    // Continues the chain from the file as it is on disk when someone else wrote meanwhile.
    bool separate = false; // the file ends in a cut-off line: start on a line of its own
    const auto readChainEnd = [&]() -> int {
        if (quint64(info.st_dev) == m_device && quint64(info.st_ino) == m_inode &&
            qint64(info.st_size) == m_size)
            return 0;
        if (info.st_size == 0) {
            m_lastHash = rotatedLastHash(directory);
            return 0;
        }
        QByteArray line;
        bool newline = true;
        if (!readLastLine(file.get(), info.st_size, &line, &newline))
            return lastError();
        m_lastHash = AuditChain::sha256Hex(line);
        separate = !newline;
        return 0;
    };
    const auto build = [&] {
        QByteArray bytes;
        if (separate)
            bytes += '\n';
        QByteArray prev = m_lastHash;
        for (const AuditEntry &entry : entries) {
            const QByteArray line = AuditChain::seal(prev, entry.members());
            prev = AuditChain::sha256Hex(line);
            bytes += line;
            bytes += '\n';
        }
        return std::make_pair(bytes, prev);
    };

    if ((code = readChainEnd()) != 0)
        return code;
    auto [bytes, last] = build();

    Descriptor rotated; // the old file stays locked until the new one is written
    if (info.st_size > 0 && qint64(info.st_size) + bytes.size() > m_rotationBytes) {
        const QString target = rotatedName(directory);
        if (::rename(path.constData(), QFile::encodeName(target).constData()) == 0) {
            rotated.reset(file.release());
            // Forget the old file: the new one starts empty, or holds another writer's lines.
            m_size = -1;
            m_lastHash = last = QByteArray();
            if ((code = openLocked(path, file, info)) != 0)
                return code;
            separate = false;
            if (info.st_size == 0) {
                // Continues from the rotated file's last line, as on disk.
                QByteArray line;
                bool newline = true;
                struct stat old {};
                if (::fstat(rotated.get(), &old) != 0 ||
                    !readLastLine(rotated.get(), old.st_size, &line, &newline))
                    return lastError();
                m_lastHash = old.st_size > 0 ? AuditChain::sha256Hex(line) : AuditChain::zeroHash();
            } else if ((code = readChainEnd()) != 0) {
                return code;
            }
            std::tie(bytes, last) = build();
        }
        // A rename that fails leaves the file growing: the entry matters more than the size.
    }

    if ((code = writeAll(file.get(), bytes)) != 0) {
        // Nothing half written stays behind: a cut-off line would break the chain for good.
        while (::ftruncate(file.get(), info.st_size) != 0 && errno == EINTR) {
        }
        m_size = -1;
        return code;
    }
    m_device = quint64(info.st_dev);
    m_inode = quint64(info.st_ino);
    m_size = qint64(info.st_size) + bytes.size();
    m_lastHash = last;
    return 0;
}
