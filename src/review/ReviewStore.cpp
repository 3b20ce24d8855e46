/*
 * Stores each review as a folder named by its id under the store's directory: a header with the
 * reviewer, times and the list of systems, and one file per system index with that system's rows.
 * Writes go through QSaveFile, so each file is either replaced whole or left as it was. Reads
 * check each field's type and range and stop at the first problem with a German message naming the
 * file. loadOpen finds the newest unfinished review and renames a damaged one aside, and
 * finishedReviews lists finished reviews with the systems each one reviewed, oldest first.
 */
#include "ReviewStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {

constexpr int formatVersion = 1;
// Locks per system: it bounds the lock number in a rights pair and a system's lock count.
constexpr int lockCount = 3;
// A review's file is never larger than this (a system's 200 lock users take about 60 kB).
constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

QString headerName() {
    return QStringLiteral("review.json");
}

QString isoTime(const QDateTime &time) {
    // An invalid time is written as an empty string, which readers take as not set.
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QJsonObject rowJson(const ReviewRow &row) {
    const LockMember &m = row.member;
    QJsonObject o;
    o.insert(QStringLiteral("id"), m.id);
    o.insert(QStringLiteral("persNumber"), m.persNumber);
    o.insert(QStringLiteral("lockUser"), m.lockUser);
    // Written as a JSON boolean and read back as 1 or 0.
    o.insert(QStringLiteral("active"), m.active != 0);
    o.insert(QStringLiteral("lastName"), m.lastName);
    o.insert(QStringLiteral("firstName"), m.firstName);
    o.insert(QStringLiteral("title"), m.title);
    o.insert(QStringLiteral("rights"), Review::rightsPairs(m.rights));
    o.insert(QStringLiteral("decision"), Review::decisionKey(row.decision));
    // Only RevokeRights rows carry the key; when it is absent, reading gives empty rights for
    // every lock.
    if (row.decision == ReviewRow::RevokeRights)
        o.insert(QStringLiteral("revoked"), Review::rightsPairs(row.revoked));
    if (!row.comment.isEmpty())
        o.insert(QStringLiteral("comment"), row.comment);
    if (row.decidedAt.isValid())
        o.insert(QStringLiteral("decidedAt"), isoTime(row.decidedAt));
    if (row.changedSinceStart)
        o.insert(QStringLiteral("changed"), true);
    if (!row.result.isEmpty())
        o.insert(QStringLiteral("result"), row.result);
    return o;
}

// "1:2 1:3 2:10" back into rights per lock; false on anything else.
bool parsePairs(const QString &text, std::array<QList<int>, 3> *rights) {
    *rights = {};
    // Empty text gives empty rights and true; SkipEmptyParts lets repeated spaces pass.
    for (const QString &pair : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype colon = pair.indexOf(QLatin1Char(':'));
        bool lockOk = false;
        bool rightOk = false;
        // Without a colon, colon is -1, left(-1) and mid(0) both give the whole pair, and "12"
        // parses twice but is refused by the colon check.
        const int lock = pair.left(colon).toInt(&lockOk);
        const int right = pair.mid(colon + 1).toInt(&rightOk);
        // A lock must be 1 to lockCount and a right 1 to 99: "4:1" or "1:100" fails the whole
        // text, and `rights` keeps only the pairs before it.
        if (colon < 0 || !lockOk || !rightOk || lock < 1 || lock > lockCount || right < 1 ||
            right > 99)
            return false;
        (*rights)[size_t(lock - 1)].append(right);
    }
    return true;
}

// A member of `o` that must be a string (absent: empty), an integer or a boolean.
bool stringOf(const QJsonObject &o, const char *key, QString *out) {
    const QJsonValue v = o.value(QLatin1String(key));
    // An absent key reads as empty, so optional text fields need no check of their own; a present
    // value that is not a string fails.
    if (v.isUndefined()) {
        out->clear();
        return true;
    }
    if (!v.isString())
        return false;
    *out = v.toString();
    return true;
}

bool integerOf(const QJsonObject &o, const char *key, qint64 *out) {
    const QJsonValue v = o.value(QLatin1String(key));
    // JSON numbers are doubles; unlike a string, an absent integer fails.
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // Must be whole, non-negative and at most 9e15, where doubles still hold integers exactly:
    // 3.5, -1 or 1e16 fail.
    if (d != double(qint64(d)) || d < 0 || d > 9.0e15)
        return false;
    *out = qint64(d);
    return true;
}

std::optional<ReviewRow> rowOf(const QJsonObject &o) {
    ReviewRow row;
    qint64 id = 0;
    qint64 lockUser = 0;
    QString rights;
    QString decision;
    QString revoked;
    QString decidedAt;
    // id, persNumber, lockUser and active are required; id and lockUser must also fit an int
    // before they are narrowed.
    if (!integerOf(o, "id", &id) || id > INT_MAX ||
        !integerOf(o, "persNumber", &row.member.persNumber) ||
        !integerOf(o, "lockUser", &lockUser) || lockUser > INT_MAX ||
        !o.value(QLatin1String("active")).isBool() ||
        !stringOf(o, "lastName", &row.member.lastName) ||
        !stringOf(o, "firstName", &row.member.firstName) ||
        !stringOf(o, "title", &row.member.title) || !stringOf(o, "rights", &rights) ||
        !stringOf(o, "decision", &decision) || !stringOf(o, "revoked", &revoked) ||
        !stringOf(o, "comment", &row.comment) || !stringOf(o, "decidedAt", &decidedAt) ||
        !stringOf(o, "result", &row.result))
        return std::nullopt;
    row.member.id = int(id);
    row.member.lockUser = int(lockUser);
    row.member.active = o.value(QLatin1String("active")).toBool() ? 1 : 0;
    // revoked is parsed for each row; an absent key gives empty rights.
    if (!parsePairs(rights, &row.member.rights) || !parsePairs(revoked, &row.revoked))
        return std::nullopt;
    // An unknown decision key rejects the row.
    const std::optional<ReviewRow::Decision> d = Review::decisionOf(decision);
    if (!d)
        return std::nullopt;
    row.decision = *d;
    // Empty means not decided; a time that does not parse rejects the row.
    if (!decidedAt.isEmpty()) {
        row.decidedAt = QDateTime::fromString(decidedAt, Qt::ISODateWithMs);
        if (!row.decidedAt.isValid())
            return std::nullopt;
    }
    const QJsonValue changed = o.value(QLatin1String("changed"));
    // changed is optional; toBool() of an absent value is false.
    if (!changed.isUndefined() && !changed.isBool())
        return std::nullopt;
    row.changedSinceStart = changed.toBool();
    return row;
}

bool writeJson(const QString &fileName, const QJsonObject &object, QString *error) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous file in place.
    QSaveFile file(fileName);
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // All three must succeed: open, a write of every byte, and commit.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    // `error` may be null here, while readJson always writes its error.
    if (error)
        *error = ReviewStore::tr("Die Berechtigungsprüfung kann nicht gespeichert werden (%1: "
                                 "%2).")
                     .arg(fileName, file.errorString());
    return false;
}

// The JSON object in `fileName`, or the reason it is none.
std::optional<QJsonObject> readJson(const QString &fileName, QString *error) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error =
            ReviewStore::tr("%1 kann nicht gelesen werden: %2").arg(fileName, file.errorString());
        return std::nullopt;
    }
    // The size is checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > maxFileBytes) {
        *error = ReviewStore::tr("%1 ist zu groß.").arg(fileName);
        return std::nullopt;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    // Valid JSON that is not an object, such as an array, counts as damaged too.
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        *error =
            ReviewStore::tr("%1 ist beschädigt (Zeichen %2: %3).")
                .arg(fileName)
                .arg(parse.offset)
                .arg(parse.error != QJsonParseError::NoError ? parse.errorString()
                                                             : ReviewStore::tr("kein JSON-Objekt"));
        return std::nullopt;
    }
    return doc.object();
}

} // namespace

ReviewStore::ReviewStore(const QString &directory)
    : m_directory(directory.isEmpty() ? defaultDirectory() : directory) {}

QString ReviewStore::defaultDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/reviews");
}

QString ReviewStore::folderOf(const QString &id) const {
    return m_directory + QLatin1Char('/') + id;
}

QString ReviewStore::systemFile(int system) {
    return QStringLiteral("system-%1.json").arg(system);
}

bool ReviewStore::saveHeader(const Review &review, QString *error) const {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folderOf(review.id()))) {
        if (error)
            *error = tr("Der Ordner %1 kann nicht angelegt werden.").arg(folderOf(review.id()));
        return false;
    }
    QJsonArray systems;
    for (const ReviewSystem &system : review.systems()) {
        QJsonObject s;
        s.insert(QStringLiteral("host"), system.hostPort);
        s.insert(QStringLiteral("server"), system.server);
        s.insert(QStringLiteral("locks"), system.locks);
        s.insert(QStringLiteral("loginUser"), system.loginUser);
        // The same flag as "read" in a system file; finishedReviews reads this key to know which
        // systems a review covered.
        s.insert(QStringLiteral("reviewed"), system.read);
        systems.append(s);
    }
    QJsonObject header;
    header.insert(QStringLiteral("format"), formatVersion);
    header.insert(QStringLiteral("id"), review.id());
    header.insert(QStringLiteral("reviewer"), review.reviewer());
    header.insert(QStringLiteral("osUser"), review.osUser());
    header.insert(QStringLiteral("started"), isoTime(review.started()));
    // finished and trailHash appear only once the review is finished; loadOpen skips folders whose
    // header has finished.
    if (review.isFinished()) {
        header.insert(QStringLiteral("finished"), isoTime(review.finished()));
        // The hash bytes are stored as Latin-1 text and turned back with toLatin1 when read.
        header.insert(QStringLiteral("trailHash"), QString::fromLatin1(review.trailHash()));
    }
    header.insert(QStringLiteral("systems"), systems);
    return writeJson(folderOf(review.id()) + QLatin1Char('/') + headerName(), header, error);
}

bool ReviewStore::saveSystem(const Review &review, int system, QString *error) const {
    // An index out of range returns false and leaves `error` as it was.
    if (system < 0 || system >= review.systems().size())
        return false;
    const ReviewSystem &scope = review.system(system);
    QJsonArray rows;
    for (const ReviewRow &row : scope.rows)
        rows.append(rowJson(row));
    QJsonObject o;
    o.insert(QStringLiteral("host"), scope.hostPort);
    o.insert(QStringLiteral("read"), scope.read);
    o.insert(QStringLiteral("rows"), rows);
    const QString folder = folderOf(review.id());
    // A system can be written before its header, so the folder is made here too.
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        if (error)
            *error = tr("Der Ordner %1 kann nicht angelegt werden.").arg(folder);
        return false;
    }
    return writeJson(folder + QLatin1Char('/') + systemFile(system), o, error);
}

// Stops at the first failed file; the files already written stay.
bool ReviewStore::save(const Review &review, QString *error) const {
    if (!saveHeader(review, error))
        return false;
    for (int s = 0; s < review.systems().size(); ++s) {
        if (!saveSystem(review, s, error))
            return false;
    }
    return true;
}

ReviewStore::Read ReviewStore::read(const QString &id) const {
    Read result;
    const QString folder = folderOf(id);
    const QString headerFile = folder + QLatin1Char('/') + headerName();
    const std::optional<QJsonObject> header = readJson(headerFile, &result.error);
    if (!header)
        return result;
    // Sets the error and returns the result with no review, so every later check ends the read the
    // same way.
    const auto broken = [&result](const QString &file, const QString &what) {
        result.error = tr("%1 ist beschädigt: %2").arg(file, what);
        return result;
    };
    qint64 reviewer = 0;
    qint64 version = 0;
    QString storedId;
    QString osUser;
    QString started;
    QString finished;
    QString trailHash;
    // The format is checked first, so a newer file says unknown format rather than naming a field.
    if (!integerOf(*header, "format", &version) || version != formatVersion)
        return broken(headerFile, tr("unbekanntes Format"));
    // The stored id must match the folder name; finished and trailHash may be absent, and reviewer
    // must be a whole number.
    if (!stringOf(*header, "id", &storedId) || storedId != id ||
        !integerOf(*header, "reviewer", &reviewer) || !stringOf(*header, "osUser", &osUser) ||
        !stringOf(*header, "started", &started) || !stringOf(*header, "finished", &finished) ||
        !stringOf(*header, "trailHash", &trailHash) ||
        !header->value(QLatin1String("systems")).isArray())
        return broken(headerFile, tr("ein Feld fehlt oder hat den falschen Typ"));
    const QDateTime startTime = QDateTime::fromString(started, Qt::ISODateWithMs);
    const QDateTime endTime =
        finished.isEmpty() ? QDateTime() : QDateTime::fromString(finished, Qt::ISODateWithMs);
    // Refuses an invalid start, or a finish that is present but does not parse.
    if (!startTime.isValid() || (!finished.isEmpty() && !endTime.isValid()))
        return broken(headerFile, tr("ungültige Zeitangabe"));

    QList<ReviewSystem> systems;
    const QJsonArray list = header->value(QLatin1String("systems")).toArray();
    systems.reserve(list.size());
    for (qsizetype s = 0; s < list.size(); ++s) {
        const QJsonObject o = list.at(s).toObject();
        ReviewSystem system;
        qint64 locks = 0;
        // A non-object entry fails here too; the message counts systems from 1.
        if (!list.at(s).isObject() || !stringOf(o, "host", &system.hostPort) ||
            system.hostPort.isEmpty() || !stringOf(o, "server", &system.server) ||
            !integerOf(o, "locks", &locks) || locks < 1 || locks > lockCount ||
            !integerOf(o, "loginUser", &system.loginUser))
            return broken(headerFile, tr("Schloss %1 ist unvollständig").arg(s + 1));
        system.locks = int(locks);

        // System files are named by their position, so the header's list order must stay as it was
        // written.
        const QString file = folder + QLatin1Char('/') + systemFile(int(s));
        if (!QFileInfo::exists(file)) {
            // Not saved yet (the first save is written system by system, and a decision writes
            // its system at once): its rows come from the next read of the system.
            system.read = false;
            systems.append(system);
            continue;
        }
        const std::optional<QJsonObject> rowsFile = readJson(file, &result.error);
        // A missing file is accepted above, but one that exists and cannot be read fails the whole
        // review.
        if (!rowsFile)
            return result;
        QString host;
        // The host in the file must match its header entry, so a file left from another scope is
        // refused.
        if (!stringOf(*rowsFile, "host", &host) || host != system.hostPort ||
            !rowsFile->value(QLatin1String("read")).isBool() ||
            !rowsFile->value(QLatin1String("rows")).isArray())
            return broken(file, tr("gehört nicht zu %1").arg(system.hostPort));
        system.read = rowsFile->value(QLatin1String("read")).toBool();
        const QJsonArray rows = rowsFile->value(QLatin1String("rows")).toArray();
        system.rows.reserve(rows.size());
        for (qsizetype r = 0; r < rows.size(); ++r) {
            // A row that is not an object counts as invalid; rows are counted from 1 in the
            // message.
            const std::optional<ReviewRow> row =
                rows.at(r).isObject() ? rowOf(rows.at(r).toObject()) : std::nullopt;
            if (!row)
                return broken(file, tr("Zeile %1 ist ungültig").arg(r + 1));
            system.rows.append(*row);
        }
        systems.append(system);
    }
    result.review =
        Review::restore(id, reviewer, osUser, startTime, endTime, trailHash.toLatin1(), systems);
    return result;
}

ReviewStore::Loaded ReviewStore::loadOpen() const {
    Loaded loaded;
    QDir dir(m_directory);
    // Folder names are sorted ascending and walked from the end.
    const QStringList ids = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // The newest first: with several open (a crash between two saves), the last one counts.
    for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
        const QString &id = *it;
        // A name with a dot is a folder set aside, such as a ".damaged-" copy, and is never loaded
        // again.
        if (id.contains(QLatin1Char('.')))
            continue; // put aside
        QString error;
        const std::optional<QJsonObject> header =
            readJson(folderOf(id) + QLatin1Char('/') + headerName(), &error);
        // Reading only the header skips a finished review without reading all its system files.
        if (header && header->contains(QLatin1String("finished")))
            continue;
        // With an unreadable header, its error stands in for a full read, which would fail the
        // same way.
        Read read = header ? this->read(id) : Read{std::nullopt, error};
        if (read.review && !read.review->isFinished()) {
            loaded.review = std::move(read.review);
            return loaded;
        }
        if (read.review)
            continue;
        // Damaged: kept aside as it is, so that a new review can begin.
        const QString copy =
            folderOf(id) + QStringLiteral(".damaged-") +
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        loaded.error = read.error;
        // The target is relative to the directory, so the directory and its slash are cut off;
        // `copy` is set only when the rename worked, and the error is reported either way.
        if (dir.rename(id, copy.mid(m_directory.size() + 1)))
            loaded.copy = copy;
        // Only the newest damaged folder is set aside per call; older folders are not examined.
        return loaded;
    }
    // No folders, or only finished ones: no review and no error.
    return loaded;
}

QList<ReviewStore::FinishedReview> ReviewStore::finishedReviews() const {
    QList<FinishedReview> reviews;
    const QStringList ids =
        QDir(m_directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &id : ids) {
        if (id.contains(QLatin1Char('.')))
            continue;
        QString error;
        const std::optional<QJsonObject> header =
            readJson(folderOf(id) + QLatin1Char('/') + headerName(), &error);
        QString finished;
        // Unreadable headers and unfinished reviews are skipped without an error.
        if (!header || !stringOf(*header, "finished", &finished) || finished.isEmpty())
            continue;
        FinishedReview review;
        review.id = id;
        review.finished = QDateTime::fromString(finished, Qt::ISODateWithMs);
        if (!review.finished.isValid())
            continue;
        for (const QJsonValue &value : header->value(QLatin1String("systems")).toArray()) {
            const QJsonObject s = value.toObject();
            // Only systems flagged as reviewed count, so a system that could not be read does not
            // restart its schedule.
            if (s.value(QLatin1String("reviewed")).toBool())
                review.systems.append(s.value(QLatin1String("host")).toString());
        }
        reviews.append(review);
    }
    // Sorted by finish time, oldest first, whatever order the folder names give.
    std::sort(reviews.begin(), reviews.end(), [](const FinishedReview &a, const FinishedReview &b) {
        return a.finished < b.finished;
    });
    return reviews;
}
