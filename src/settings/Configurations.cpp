/*
 * Keeps the console's persistent settings in one per-user QSettings store, with every access
 * serialised by one mutex. Single-valued settings are found through a table indexed by Setting;
 * hosts, template rights and certificate pins use keys composed per entry. The constructor first
 * has SettingsFileCheck strip serialised variant entries from the file and rereads the file when
 * any were removed. The template's password goes through a StdPasswordStore, and a copy still
 * found in the settings file is moved there before rights are read.
 */
#include "Configurations.h"

#include "SettingsFileCheck.h"
#include "StdPasswordStore.h"

#include <QSettings>

#include <QVariant>

#include <algorithm>
#include <iterator>

namespace {

const QString organisationName = QStringLiteral("Kestrion GmbH");
const QString applicationName = QStringLiteral("Lockwarden Studio");

// Every single-valued setting: its key in the settings file and the value it has while the
// file does not hold it. Each key is written here and nowhere else.
struct SettingInfo {
    Configurations::Setting setting;
    const char *key;
    QVariant fallback;
};

// Rows must stay in Setting order, because infoOf indexes this array by the enum value; the
// static_assert below checks only the row count, not the order.
const SettingInfo settingTable[] = {
    {Configurations::WindowWidth, "window/xSize", 0},
    {Configurations::WindowHeight, "window/ySize", 0},
    {Configurations::HostLength, "hostLength", 0},
    {Configurations::ListName, "ListName", QString()},
    {Configurations::OrvalisHost, "OrvalisHost", QString()},
    {Configurations::LastLoginId, "lastLgInId", 0},
    {Configurations::LoadHostDirectory, "loadHostDirectory", QString()},
    {Configurations::OrvalisAuth, "orvalisAuth", QStringLiteral("tqwzrkmJdLoX")},
    {Configurations::Notifications, "notifications", true},
    {Configurations::UiLanguage, "language", QString()},
    {Configurations::DualControlRelease, "dualControl/release", false},
    {Configurations::DualControlDeactivate, "dualControl/deactivate", false},
    {Configurations::DualControlPassword, "dualControl/password", false},
    {Configurations::DualControlStdRights, "dualControl/stdRights", false},
    {Configurations::DualControlApply, "dualControl/apply", false},
    {Configurations::ReviewIntervalMonths, "review/intervalMonths", 6},
};
static_assert(std::size(settingTable) == Configurations::SettingCount);

// The array is indexed directly, so the argument must be a real Setting below SettingCount.
const SettingInfo &infoOf(Configurations::Setting setting) {
    return settingTable[setting];
}

// Right ids read back per lock: 0 to 98.
constexpr int readableRightIds = 99;
// A damaged "hostLength" must not make start-up allocate without bound.
constexpr int hostListLimit = 65536;

// Groups of keys with one entry per host, right or box.
const QString hostsGroup = QStringLiteral("hosts");
const QString rightsGroup = QStringLiteral("stdRights");

// Entries are numbered from 0: "hosts/host0", "hosts/host1" and so on.
QString hostKey(int position) {
    return QStringLiteral("%1/host%2").arg(hostsGroup).arg(position);
}

// Right 5 of lock 2 becomes "stdRights/5_2".
QString rightKey(int rightId, int lock) {
    return QStringLiteral("%1/%2_%3").arg(rightsGroup).arg(rightId).arg(lock);
}

// Host "box" with port 8443 becomes "trustedCertificates/box_8443".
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
    // repair gives the number of dropped lines, 0 when nothing was wrong or no file could be read,
    // and below 0 when the file could not be rewritten; only a successful rewrite needs the sync
    // that rereads it.
    if (dropped > 0) {
        qWarning("Settings: %d damaged entries removed from %s (original kept as %s)", dropped,
                 qPrintable(m_settings->fileName()),
                 qPrintable(SettingsFileCheck::backupName(m_settings->fileName())));
        m_settings->sync();
    } else if (dropped < 0) {
        qWarning("Settings: %s holds damaged entries and cannot be rewritten",
                 qPrintable(m_settings->fileName()));
    }
}

QString Configurations::keyOf(Setting setting) {
    return QString::fromLatin1(infoOf(setting).key);
}

QVariant Configurations::value(Setting setting) const {
    const SettingInfo &info = infoOf(setting);
    // The key and the fallback come from the constant table, so only the QSettings access needs
    // the lock.
    std::lock_guard locker(m_mutex);
    return m_settings->value(QLatin1String(info.key), info.fallback);
}

void Configurations::setValue(Setting setting, const QVariant &value) {
    std::lock_guard locker(m_mutex);
    m_settings->setValue(QLatin1String(infoOf(setting).key), value);
}

Configurations::~Configurations() {
    delete m_passwords;
    delete m_settings;
}

// A function-local static is constructed once, even when several threads ask for it first.
Configurations &Configurations::instance() {
    // Created on first use and deliberately never destroyed.
    static Configurations *const configurations = new Configurations;
    return *configurations;
}

void Configurations::saveWindowSize(int width, int height) {
    setValue(WindowWidth, width);
    setValue(WindowHeight, height);
}

QSize Configurations::windowSize() const {
    return QSize(value(WindowWidth).toInt(), value(WindowHeight).toInt());
}

void Configurations::storeHostList(const QList<HostEntry> &hosts) {
    std::lock_guard locker(m_mutex);
    m_settings->setValue(keyOf(HostLength), static_cast<int>(hosts.size()));
    // Removing the whole group drops entries left from a longer earlier list: after a list shrinks
    // from 5 hosts to 3, "hosts/host3" and "hosts/host4" would otherwise remain.
    m_settings->remove(hostsGroup);
    for (int i = 0; i < hosts.size(); ++i) {
        const HostEntry &entry = hosts.at(i);
        // Port 443 is stored as the bare host; "box" with port 8443 is stored as "box:8443".
        const QString text = entry.port == 443
                                 ? entry.host
                                 : entry.host + QLatin1Char(':') + QString::number(entry.port);
        m_settings->setValue(hostKey(i), text);
    }
}

QStringList Configurations::hostList() const {
    // value() takes the lock itself and std::mutex is not recursive, so the count is read before
    // locking. A negative count gives an empty list, and a count above the limit is cut to 65536.
    const int length = std::min(value(HostLength).toInt(), hostListLimit);
    std::lock_guard locker(m_mutex);
    QStringList hosts;
    for (int i = 0; i < length; ++i)
        hosts.append(m_settings->value(hostKey(i)).toString());
    return hosts;
}

void Configurations::setListName(const QString &name) {
    setValue(ListName, name);
}

QString Configurations::listName() const {
    return value(ListName).toString();
}

void Configurations::setOrvalisHost(const QString &host) {
    setValue(OrvalisHost, host);
}

QString Configurations::orvalisHost() const {
    return value(OrvalisHost).toString();
}

void Configurations::setLastLoginId(qint64 id) {
    setValue(LastLoginId, id);
}

qint64 Configurations::lastLoginId() const {
    return value(LastLoginId).toLongLong();
}

void Configurations::setLoadHostDirectory(const QString &dir) {
    setValue(LoadHostDirectory, dir);
}

QString Configurations::loadHostDirectory() const {
    return value(LoadHostDirectory).toString();
}

int Configurations::saveStdRights(const StdRights &rights) {
    {
        std::lock_guard locker(m_mutex);
        // Removing the group also drops a password an older version kept in the file.
        m_settings->remove(rightsGroup);
        // Locks are numbered 1 to 3 and map to array slots 0 to 2. Only the rights listed are
        // written, as "1"; because the group was removed first, a right dropped from a list has no
        // key at all.
        for (int lock = 1; lock <= 3; ++lock) {
            for (const int right : rights.rights[static_cast<size_t>(lock - 1)])
                m_settings->setValue(rightKey(right, lock), QStringLiteral("1"));
        }
    }
    // Not under the settings lock: the credential store answers through the event loop.
    return m_passwords->write(rights.password);
}

StdRights Configurations::readStdRights() const {
    // This runs first, so a password still in the file reaches the credential store before the
    // read below asks that store.
    migrateStoredPassword();
    StdRights rights;
    {
        std::lock_guard locker(m_mutex);
        rights = stdRightsIn(*m_settings);
    }
    m_passwords->read(&rights.password);
    return rights;
}

StdRights Configurations::stdRightsIn(const QSettings &settings) {
    StdRights rights;
    for (int lock = 1; lock <= 3; ++lock) {
        // Every id from 0 to 98 is probed for each lock, 297 lookups in all.
        for (int right = 0; right < readableRightIds; ++right) {
            bool ok = false;
            const int value = settings.value(rightKey(right, lock)).toInt(&ok);
            // Only a value that converts to the number 1 counts; "0", "true" and other text are
            // skipped.
            if (ok && value == 1)
                rights.rights[static_cast<size_t>(lock - 1)].append(right);
        }
    }
    return rights;
}

void Configurations::migrateStoredPassword() const {
    const QString key = QString::fromLatin1(StdPasswordStore::passwordKey);
    QString legacy;
    {
        std::lock_guard locker(m_mutex);
        // When the key is absent there is nothing to move, and the credential store is not
        // contacted.
        if (!m_settings->contains(key))
            return;
        legacy = m_settings->value(key).toString();
    }
    // The key leaves the file only once the credential store holds the password; while no
    // store is reachable it stays where it was, so nothing is lost.
    if (m_passwords->write(legacy) == StdPasswordStore::ResultOk) {
        std::lock_guard locker(m_mutex);
        m_settings->remove(key);
        // The removal is written to disk at once rather than at QSettings' next flush.
        m_settings->sync();
    }
}

QByteArray Configurations::trustedCertificate(const QString &host, int port) const {
    std::lock_guard locker(m_mutex);
    return m_settings->value(certificateKey(host, port)).toByteArray();
}

void Configurations::setTrustedCertificate(const QString &host, int port,
                                           const QByteArray &sha256Hex) {
    std::lock_guard locker(m_mutex);
    // An empty pin deletes the entry. Any other pin is stored lower-cased, so "AB12" and "ab12"
    // read back the same.
    if (sha256Hex.isEmpty())
        m_settings->remove(certificateKey(host, port));
    else
        m_settings->setValue(certificateKey(host, port), QString::fromLatin1(sha256Hex.toLower()));
}

QString Configurations::orvalisAuth() const {
    return value(OrvalisAuth).toString();
}

void Configurations::setOrvalisAuth(const QString &auth) {
    setValue(OrvalisAuth, auth);
}

namespace {

Configurations::Setting dualControlSetting(Configurations::DualControlAction action) {
    // This relies on the five DualControl settings following one another in DualControlAction
    // order: DualApply (4) gives DualControlRelease + 4, which is DualControlApply.
    return Configurations::Setting(Configurations::DualControlRelease + int(action));
}

} // namespace

bool Configurations::dualControl(DualControlAction action) const {
    return value(dualControlSetting(action)).toBool();
}

void Configurations::setDualControl(DualControlAction action, bool on) {
    setValue(dualControlSetting(action), on);
}

bool Configurations::anyDualControl() const {
    // The loop stops at the first action that is switched on.
    for (int action = DualRelease; action <= DualApply; ++action) {
        if (dualControl(DualControlAction(action)))
            return true;
    }
    return false;
}

int Configurations::reviewIntervalMonths() const {
    bool ok = false;
    const int months = value(ReviewIntervalMonths).toInt(&ok);
    // A stored 0, a negative number or text falls back to the table default of 6, and a stored 500
    // is cut to 120.
    return ok && months >= 1 ? std::min(months, maxReviewIntervalMonths)
                             : infoOf(ReviewIntervalMonths).fallback.toInt();
}

void Configurations::setReviewIntervalMonths(int months) {
    // The value is clamped on writing as well, so 0 is stored as 1 and 200 as 120.
    setValue(ReviewIntervalMonths, std::clamp(months, 1, maxReviewIntervalMonths));
}

bool Configurations::notificationsEnabled() const {
    return value(Notifications).toBool();
}

void Configurations::setNotificationsEnabled(bool enabled) {
    setValue(Notifications, enabled);
}

QString Configurations::language() const {
    return value(UiLanguage).toString();
}

void Configurations::setLanguage(const QString &language) {
    setValue(UiLanguage, language);
}
