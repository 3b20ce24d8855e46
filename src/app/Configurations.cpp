/*
 * Keeps the program's settings in one process-wide QSettings store, and the standard-rights
 * password in a separate StdPasswordStore. Construction runs SettingsFileCheck::repair on the
 * settings file before any value is read, and re-reads the file when entries were removed. Each
 * member that touches m_settings holds m_mutex while it does, and calls into the password store
 * are made outside that lock. The host list is stored as a count under "hostLength" plus one
 * indexed key per host. Standard rights are stored as one key per right id and lock number, and a
 * password still found in the file is moved into the password store when the rights are read.
 */
#include "Configurations.h"

#include "SettingsFileCheck.h"
#include "StdPasswordStore.h"

#include <QSettings>

#include <algorithm>

namespace {

const QString organisationName = QStringLiteral("Kestrion GmbH");
const QString applicationName = QStringLiteral("Lockwarden Studio");
const QString defaultOrvalisAuth = QStringLiteral("tqwzrkmJdLoX");

// Right ids read back per lock: 0 to 98.
constexpr int readableRightIds = 99;
// A damaged "hostLength" must not make start-up allocate without bound.
constexpr int hostListLimit = 65536;

// Position i maps to "hosts/hosti", for example 2 gives "hosts/host2"; all of these lie in the
// "hosts" group that storeHostList clears.
QString hostKey(int position) {
    return QStringLiteral("hosts/host%1").arg(position);
}

// For example right 5 on lock 2 gives "stdRights/5_2"; all of these lie in the "stdRights" group
// that saveStdRights clears.
QString rightKey(int rightId, int lock) {
    return QStringLiteral("stdRights/%1_%2").arg(rightId).arg(lock);
}

QString certificateKey(const QString &host, int port) {
    return QStringLiteral("trustedCertificates/%1_%2").arg(host).arg(port);
}

} // namespace

Configurations::Configurations()
    : m_settings(new QSettings(organisationName, applicationName)),
      m_passwords(new StdPasswordStore) {
    // QSettings has only taken in the file's text so far; values are decoded on first read.
    // A foreign serialised entry is taken out before that, and the file is read again.
    const int dropped = SettingsFileCheck::repair(m_settings->fileName());
    // repair returns the number of entries it removed, 0 when there was no file or nothing to
    // remove, and a negative value when the backup or the rewrite could not be written.
    if (dropped > 0) {
        qWarning("Settings: %d damaged entries removed from %s (original kept as %s)", dropped,
                 qPrintable(m_settings->fileName()),
                 qPrintable(SettingsFileCheck::backupName(m_settings->fileName())));
        m_settings->sync();
    } else if (dropped < 0) {
        // In this case the damaged text stays loaded as it is; the only effect is this warning.
        qWarning("Settings: %s holds damaged entries and cannot be rewritten",
                 qPrintable(m_settings->fileName()));
    }
}

// Deletes the two objects created in the constructor.
Configurations::~Configurations() {
    delete m_passwords;
    delete m_settings;
}

// The function-local static is initialised once even when threads race on the first call, so the
// file repair in the constructor also runs exactly once, during that first call.
Configurations &Configurations::instance() {
    // Created on first use and deliberately never destroyed.
    static Configurations *const configurations = new Configurations;
    return *configurations;
}

void Configurations::saveWindowSize(int width, int height) {
    std::lock_guard locker(m_mutex);
    m_settings->setValue(QStringLiteral("window/xSize"), width);
    m_settings->setValue(QStringLiteral("window/ySize"), height);
}

// Missing keys read as 0, so before any saveWindowSize this returns QSize(0, 0).
QSize Configurations::windowSize() const {
    std::lock_guard locker(m_mutex);
    return QSize(m_settings->value(QStringLiteral("window/xSize")).toInt(),
                 m_settings->value(QStringLiteral("window/ySize")).toInt());
}

// The count is written first and the whole "hosts" group is then removed, so entries from an
// older, longer list do not survive. Port 443 is stored as the bare host and any other port as
// "host:port": {"lock1", 443} gives "lock1", and {"lock2", 8443} gives "lock2:8443".
void Configurations::storeHostList(const QList<HostEntry> &hosts) {
    std::lock_guard locker(m_mutex);
    m_settings->setValue(QStringLiteral("hostLength"), static_cast<int>(hosts.size()));
    m_settings->remove(QStringLiteral("hosts"));
    for (int i = 0; i < hosts.size(); ++i) {
        const HostEntry &entry = hosts.at(i);
        const QString value = entry.port == 443
                                  ? entry.host
                                  : entry.host + QLatin1Char(':') + QString::number(entry.port);
        m_settings->setValue(hostKey(i), value);
    }
}

// Returns the stored strings unchanged, not split into host and port. A missing or negative count
// gives an empty list because the loop never runs, and a missing index reads as an empty string.
QStringList Configurations::hostList() const {
    std::lock_guard locker(m_mutex);
    const int length =
        std::min(m_settings->value(QStringLiteral("hostLength")).toInt(), hostListLimit);
    QStringList hosts;
    for (int i = 0; i < length; ++i)
        hosts.append(m_settings->value(hostKey(i)).toString());
    return hosts;
}

void Configurations::setListName(const QString &name) {
    std::lock_guard locker(m_mutex);
    m_settings->setValue(QStringLiteral("ListName"), name);
}

QString Configurations::listName() const {
    std::lock_guard locker(m_mutex);
    return m_settings->value(QStringLiteral("ListName")).toString();
}

void Configurations::setOrvalisHost(const QString &host) {
    std::lock_guard locker(m_mutex);
    m_settings->setValue(QStringLiteral("OrvalisHost"), host);
}

QString Configurations::orvalisHost() const {
    std::lock_guard locker(m_mutex);
    return m_settings->value(QStringLiteral("OrvalisHost")).toString();
}

void Configurations::setLastLoginId(qint64 id) {
    std::lock_guard locker(m_mutex);
    m_settings->setValue(QStringLiteral("lastLgInId"), id);
}

// Reads 0 when no id was ever stored.
qint64 Configurations::lastLoginId() const {
    std::lock_guard locker(m_mutex);
    return m_settings->value(QStringLiteral("lastLgInId")).toLongLong();
}

void Configurations::setLoadHostDirectory(const QString &dir) {
    std::lock_guard locker(m_mutex);
    m_settings->setValue(QStringLiteral("loadHostDirectory"), dir);
}

QString Configurations::loadHostDirectory() const {
    std::lock_guard locker(m_mutex);
    return m_settings->value(QStringLiteral("loadHostDirectory")).toString();
}

// Lock numbers 1 to 3 select rights[0] to rights[2], and each right id present is stored as "1".
// The return value is the result of the password store's write, not of the settings writes.
int Configurations::saveStdRights(const StdRights &rights) {
    {
        std::lock_guard locker(m_mutex);
        // Removing the group also drops a password an older version kept in the file.
        m_settings->remove(QStringLiteral("stdRights"));
        // The inner block ends the lock before the password write below.
        for (int lock = 1; lock <= 3; ++lock) {
            for (const int right : rights.rights[static_cast<size_t>(lock - 1)])
                m_settings->setValue(rightKey(right, lock), QStringLiteral("1"));
        }
    }
    // Not under the settings lock: the credential store answers through the event loop.
    return m_passwords->write(rights.password);
}

// The migration runs first, so that a password still kept in the file reaches the store before it
// is read back. The result of m_passwords->read is not checked.
StdRights Configurations::readStdRights() const {
    migrateStoredPassword();
    StdRights rights;
    {
        std::lock_guard locker(m_mutex);
        rights = stdRightsIn(*m_settings);
    }
    m_passwords->read(&rights.password);
    return rights;
}

// Static and without locking, so a caller passing m_settings must hold m_mutex, as readStdRights
// does. It reads 3 × 99 = 297 keys. Only a value that converts to exactly the integer 1 counts:
// "1" is taken, while "0" or "yes" (which fails to convert) are not.
StdRights Configurations::stdRightsIn(const QSettings &settings) {
    StdRights rights;
    for (int lock = 1; lock <= 3; ++lock) {
        for (int right = 0; right < readableRightIds; ++right) {
            bool ok = false;
            const int value = settings.value(rightKey(right, lock)).toInt(&ok);
            if (ok && value == 1)
                rights.rights[static_cast<size_t>(lock - 1)].append(right);
        }
    }
    return rights;
}

// The value is copied under the lock, written to the store outside it, and the key is removed
// under the lock again. sync puts the removal on disk straight away instead of waiting for
// QSettings to write it later.
void Configurations::migrateStoredPassword() const {
    const QString key = QString::fromLatin1(StdPasswordStore::passwordKey);
    QString legacy;
    {
        std::lock_guard locker(m_mutex);
        if (!m_settings->contains(key))
            return;
        legacy = m_settings->value(key).toString();
    }
    // The key leaves the file only once the credential store holds the password; while no
    // store is reachable it stays where it was, so nothing is lost.
    if (m_passwords->write(legacy) == StdPasswordStore::ResultOk) {
        std::lock_guard locker(m_mutex);
        m_settings->remove(key);
        m_settings->sync();
    }
}

// Returns an empty QByteArray when no hash is stored for this host and port.
QByteArray Configurations::trustedCertificate(const QString &host, int port) const {
    std::lock_guard locker(m_mutex);
    return m_settings->value(certificateKey(host, port)).toByteArray();
}

// An empty hash removes the entry. Any other hash is stored lowercased, so a hash given in upper
// case reads back in lower case.
void Configurations::setTrustedCertificate(const QString &host, int port,
                                           const QByteArray &sha256Hex) {
    std::lock_guard locker(m_mutex);
    if (sha256Hex.isEmpty())
        m_settings->remove(certificateKey(host, port));
    else
        m_settings->setValue(certificateKey(host, port), QString::fromLatin1(sha256Hex.toLower()));
}

// Falls back to defaultOrvalisAuth while the key has never been set.
QString Configurations::orvalisAuth() const {
    std::lock_guard locker(m_mutex);
    return m_settings->value(QStringLiteral("orvalisAuth"), defaultOrvalisAuth).toString();
}

void Configurations::setOrvalisAuth(const QString &auth) {
    std::lock_guard locker(m_mutex);
    m_settings->setValue(QStringLiteral("orvalisAuth"), auth);
}

// Notifications count as enabled until they are switched off explicitly.
bool Configurations::notificationsEnabled() const {
    std::lock_guard locker(m_mutex);
    return m_settings->value(QStringLiteral("notifications"), true).toBool();
}

void Configurations::setNotificationsEnabled(bool enabled) {
    std::lock_guard locker(m_mutex);
    m_settings->setValue(QStringLiteral("notifications"), enabled);
}

// Returns an empty string while no language has been chosen.
QString Configurations::language() const {
    std::lock_guard locker(m_mutex);
    return m_settings->value(QStringLiteral("language")).toString();
}

void Configurations::setLanguage(const QString &language) {
    std::lock_guard locker(m_mutex);
    m_settings->setValue(QStringLiteral("language"), language);
}
