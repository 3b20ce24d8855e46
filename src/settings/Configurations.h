#pragma once

#include "settings/StdRights.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <mutex>

class QSettings;
class StdPasswordStore;

// The console's one place for persistent settings: the platform's native per-user store of
// "Kestrion GmbH" / "Lockwarden Studio". Every accessor reads or writes its key at once.
class Configurations {
public:
    virtual ~Configurations();

    // The one instance, created on first use and kept until the process ends.
    static Configurations &instance();

    void saveWindowSize(int width, int height);
    QSize windowSize() const;

    // Stores "host" or "host:port" (port omitted when 443) for each entry, in order.
    struct HostEntry {
        QString host;
        int port = 443;
    };
    void storeHostList(const QList<HostEntry> &hosts);
    QStringList hostList() const;

    void setListName(const QString &name);
    QString listName() const;
    void setOrvalisHost(const QString &host);
    QString orvalisHost() const;
    void setLastLoginId(qint64 id);
    qint64 lastLoginId() const;
    void setLoadHostDirectory(const QString &dir);
    QString loadHostDirectory() const;

    // The template's rights go to "stdRights/%1_%2"; its password never goes to the settings
    // file (it lives in the desktop's credential store). A password still found in the file
    // from an older version is moved into the credential store on reading. Returns the
    // credential store's result for the password (StdPasswordStore::Result).
    int saveStdRights(const StdRights &rights);
    StdRights readStdRights() const;
    // The template's rights (right ids 0 to 98 per lock whose value reads as 1) found in
    // `settings`; the password is left empty.
    static StdRights stdRightsIn(const QSettings &settings);
    // The credential store holding the template's password (isPersistent() tells whether it
    // survives the session).
    StdPasswordStore &passwordStore() { return *m_passwords; }

    // SHA-256 pin (lower-case hex of the DER digest) of a lock box's certificate.
    QByteArray trustedCertificate(const QString &host, int port) const;
    void setTrustedCertificate(const QString &host, int port, const QByteArray &sha256Hex);

    // The staff directory's "auth" value.
    QString orvalisAuth() const;
    void setOrvalisAuth(const QString &auth);

    // Desktop notifications of lock systems that drop out or change their certificate.
    bool notificationsEnabled() const;
    void setNotificationsEnabled(bool enabled);

    // Dual control ("Vier-Augen-Prinzip"): which critical actions need a second administrator,
    // proven by a login of that person's own at every lock system the action touches.
    enum DualControlAction : int {
        DualRelease,    // remote releases
        DualDeactivate, // deactivating a lock user
        DualPassword,   // "neues Passwort"
        DualStdRights,  // saving the standard rights template
        DualApply,      // applying a desired-state plan
    };
    bool dualControl(DualControlAction action) const;
    void setDualControl(DualControlAction action, bool on);
    // Whether any action is under dual control.
    bool anyDualControl() const;

    // Months between two access reviews of a lock system ("review/intervalMonths"; 1 to 120,
    // default 6); a value that is no number or out of range counts as the default.
    int reviewIntervalMonths() const;
    void setReviewIntervalMonths(int months);
    static constexpr int maxReviewIntervalMonths = 120;

    // The language of the user interface: "de", "en", or empty to follow the system locale
    // (Language::choose). It is read once at start-up.
    QString language() const;
    void setLanguage(const QString &language);

    QSettings &settings() { return *m_settings; }

    // The single-valued settings; their keys and defaults are kept in one table.
    enum Setting : int {
        WindowWidth,
        WindowHeight,
        HostLength,
        ListName,
        OrvalisHost,
        LastLoginId,
        LoadHostDirectory,
        OrvalisAuth,
        Notifications,
        UiLanguage,
        DualControlRelease,
        DualControlDeactivate,
        DualControlPassword,
        DualControlStdRights,
        DualControlApply,
        ReviewIntervalMonths,
        SettingCount
    };
    static QString keyOf(Setting setting);
    // The stored value, or the setting's default when the file does not hold it.
    QVariant value(Setting setting) const;
    void setValue(Setting setting, const QVariant &value);

private:
    Configurations();
    void migrateStoredPassword() const;

    // Settings may be reached from worker threads as well; one access at a time.
    mutable std::mutex m_mutex;
    QSettings *m_settings;
    StdPasswordStore *m_passwords;
};
