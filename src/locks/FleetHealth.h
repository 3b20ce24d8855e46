#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// The fleet at a glance: how many lock systems are online, offline, refused by their box or
// waiting for a certificate decision; since when each one is in its state and when it last
// answered; and a notice when a system that was online drops out or a system presents another
// certificate than before. Fed on the GUI thread with every rebuilt lock system; counts are
// kept up to date per change, so reading them costs nothing per tick.
class FleetHealth : public QObject {
    Q_OBJECT
public:
    enum Category : int { Online = 0, Offline = 1, Refused = 2, Certificate = 3 };

    struct Counts {
        int total = 0;
        int online = 0;
        int offline = 0;
        int refused = 0;     // wrong login, no permission, update needed, dual control
        int certificate = 0; // certificate not trusted
        bool operator==(const Counts &) const = default;
    };

    struct Since {
        bool known = false;
        Category category = Offline;
        QDateTime stateSince;   // when the system entered its category
        QDateTime lastAnswered; // when it was last seen online (invalid: never)
    };

    // Several changes within this time (milliseconds) make one notice.
    static constexpr int collectMs = 3000;

    explicit FleetHealth(QObject *parent = nullptr);

    // The category of a lock system that is online (`ready`) or not, with its state code.
    static Category categoryOf(bool ready, int state);

    // A lock system, identified by `key` (host:port), is in `category`; `name` is how notices
    // call it; `certificate` is the SHA-256 (hex) of the certificate it presented when it was
    // refused, else empty.
    void observe(const QString &key, const QString &name, Category category,
                 const QByteArray &certificate, const QDateTime &now);
    void remove(const QString &key);
    void clear();

    Counts counts() const { return m_counts; }
    Since since(const QString &key) const;
    // Keys of the systems in `category`.
    QStringList keysIn(Category category) const;

    // "Online seit %1", "Offline seit %1" (with "zuletzt erreicht %2" when it was reached
    // before); times in local time, with the date when not today.
    static QString sinceText(const Since &since, const QDateTime &now);
    static QString timeText(const QDateTime &time, const QDateTime &now);
    // "%1 Schlösser · %2 online · %3 offline · %4 Anmeldung abgelehnt · %5 Zertifikat"; the last
    // two only when not zero. With `links`, each count is a link named after its category.
    static QString countsText(const Counts &counts, bool links = false);

    // Ends the collection time at once (tests, and the window going away).
    void flushNotices();

Q_SIGNALS:
    void countsChanged(const FleetHealth::Counts &counts);
    // One notice for the changes collected: the text, and the keys of the systems it names.
    void notice(const QString &text, const QStringList &keys);

private:
    struct Entry {
        QString name;
        Category category = Offline;
        QDateTime stateSince;
        QDateTime lastAnswered;
        bool everOnline = false;
        QByteArray certificate; // last certificate presented while refused
    };
    void count(Category category, int delta);
    void collect(const QString &key, const QString &line, bool offline);

    QHash<QString, Entry> m_entries;
    Counts m_counts;
    // Changes waiting for the collection time to end.
    QStringList m_offline;
    QStringList m_otherLines;
    QStringList m_noticeKeys;
    QTimer m_collect;
};
