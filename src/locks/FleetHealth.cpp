/*
 * Keeps one entry per lock-system key together with running totals per category, so the counts
 * change only when a system is added, removed or changes category, and no full scan is needed.
 * observe() is the single way in: it updates the entry and the totals, emits countsChanged only
 * when a total really moved, and queues notice lines through collect(). A single-shot timer
 * gathers those lines, and flushNotices() turns them into one notice carrying every key it names.
 * The text helpers are static and use no entry state.
 */
#include "FleetHealth.h"

#include "api/LwConstants.h"
#include "util/Utils.h"

namespace {

// Offline breaks out of the switch so that it shares the fallback return with any value outside
// the enum.
QString stateWord(FleetHealth::Category category) {
    switch (category) {
    case FleetHealth::Online:
        return FleetHealth::tr("Online seit %1");
    case FleetHealth::Refused:
        return FleetHealth::tr("Anmeldung abgelehnt seit %1");
    case FleetHealth::Certificate:
        return FleetHealth::tr("Zertifikat nicht vertrauenswürdig seit %1");
    case FleetHealth::Offline:
        break;
    }
    return FleetHealth::tr("Offline seit %1");
}

// "ab12 cd34 …": a fingerprint the way a person compares it.
QString groupedFingerprint(const QByteArray &hex) {
    QString out;
    // Splits the hex into groups of four characters, the last one possibly shorter: "ab12cd34e"
    // becomes "ab12 cd34 e", and empty input gives an empty string.
    for (qsizetype i = 0; i < hex.size(); i += 4) {
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += QString::fromLatin1(hex.mid(i, 4));
    }
    return out;
}

} // namespace

FleetHealth::FleetHealth(QObject *parent) : QObject(parent) {
    // Single-shot and started only while inactive, so the window runs from the first change and
    // later changes do not extend it.
    m_collect.setSingleShot(true);
    connect(&m_collect, &QTimer::timeout, this, &FleetHealth::flushNotices);
}

FleetHealth::Category FleetHealth::categoryOf(bool ready, int state) {
    // Being ready wins over any state code; codes not listed below count as Offline.
    if (ready)
        return Online;
    switch (state) {
    case LW_STATE_WRONG_LOGIN:
    case LW_STATE_NO_PERMISSION:
    case LW_STATE_UPDATE_NEEDED:
    case LW_STATE_DUAL_CONTROL:
        return Refused;
    case LW_STATE_CERT_UNTRUSTED:
        return Certificate;
    default:
        return Offline;
    }
}

// Callers pair a -1 for the old category with a +1 for the new one; total is adjusted by the
// callers, not here.
void FleetHealth::count(Category category, int delta) {
    switch (category) {
    case Online:
        m_counts.online += delta;
        break;
    case Offline:
        m_counts.offline += delta;
        break;
    case Refused:
        m_counts.refused += delta;
        break;
    case Certificate:
        m_counts.certificate += delta;
        break;
    }
}

void FleetHealth::observe(const QString &key, const QString &name, Category category,
                          const QByteArray &certificate, const QDateTime &now) {
    // The snapshot lets repeated reports of an unchanged category pass without emitting
    // countsChanged.
    const Counts before = m_counts;
    auto found = m_entries.find(key);
    if (found == m_entries.end()) {
        // A first sighting is counted but never announced, whatever its category.
        found = m_entries.insert(key, Entry());
        found->category = category;
        found->stateSince = now;
        ++m_counts.total;
        count(category, 1);
    } else if (found->category != category) {
        const Category previous = found->category;
        count(previous, -1);
        count(category, 1);
        found->category = category;
        found->stateSince = now;
        // Only a system that was online since start-up is missed when it drops out.
        if (previous == Online && category != Certificate)
            collect(key, name, true);
    }
    // The name is refreshed on every call, so later notices use the latest one.
    found->name = name;
    if (category == Online) {
        found->everOnline = true;
        found->lastAnswered = now;
    }
    // The stored pin persists through online periods, so a box that comes back with the same
    // certificate raises nothing. A pin first seen before the system was ever online is stored
    // silently; a different pin seen after that produces a notice.
    if (category == Certificate && !certificate.isEmpty() && certificate != found->certificate) {
        if (found->everOnline)
            collect(key,
                    tr("%1: anderes Zertifikat (SHA-256 %2)")
                        .arg(name, groupedFingerprint(certificate)),
                    false);
        found->certificate = certificate;
    }
    if (!(m_counts == before))
        emit countsChanged(m_counts);
}

// An unknown key changes nothing and emits nothing.
void FleetHealth::remove(const QString &key) {
    const auto found = m_entries.constFind(key);
    if (found == m_entries.constEnd())
        return;
    count(found->category, -1);
    --m_counts.total;
    m_entries.erase(found);
    emit countsChanged(m_counts);
}

// Pending notice lines are dropped without being emitted.
void FleetHealth::clear() {
    m_entries.clear();
    m_counts = Counts();
    m_offline.clear();
    m_otherLines.clear();
    m_noticeKeys.clear();
    m_collect.stop();
    emit countsChanged(m_counts);
}

// An unknown key yields known = false with default fields, which sinceText turns into an empty
// string.
FleetHealth::Since FleetHealth::since(const QString &key) const {
    Since since;
    const auto found = m_entries.constFind(key);
    if (found == m_entries.constEnd())
        return since;
    since.known = true;
    since.category = found->category;
    since.stateSince = found->stateSince;
    since.lastAnswered = found->lastAnswered;
    return since;
}

QStringList FleetHealth::keysIn(Category category) const {
    QStringList keys;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it->category == category)
            keys << it.key();
    }
    return keys;
}

QString FleetHealth::timeText(const QDateTime &time, const QDateTime &now) {
    const QDateTime local = time.toLocalTime();
    if (local.date() == now.toLocalTime().date())
        return local.toString(QStringLiteral("HH:mm:ss"));
    return local.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString FleetHealth::sinceText(const Since &since, const QDateTime &now) {
    if (!since.known)
        return QString();
    QString text = stateWord(since.category).arg(timeText(since.stateSince, now));
    // lastAnswered stays invalid for a system that was never online, so that clause is left out.
    if (since.category != Online && since.lastAnswered.isValid())
        text +=
            QStringLiteral(", ") + tr("zuletzt erreicht %1").arg(timeText(since.lastAnswered, now));
    return text;
}

QString FleetHealth::countsText(const Counts &counts, bool links) {
    // With links, each href is the category word ("all", "online", …) rather than a URL.
    const auto part = [links](const QString &text, const char *name) {
        return links ? QStringLiteral("<a href=\"%1\">%2</a>").arg(QLatin1String(name), text)
                     : text;
    };
    QStringList parts;
    parts << part(tr("%n Schlösser", nullptr, counts.total), "all")
          << part(tr("%1 online").arg(counts.online), "online")
          << part(tr("%1 offline").arg(counts.offline), "offline");
    if (counts.refused != 0)
        parts << part(tr("%n Anmeldung abgelehnt", nullptr, counts.refused), "refused");
    if (counts.certificate != 0)
        parts << part(tr("%n Zertifikat", nullptr, counts.certificate), "certificate");
    return parts.join(QStringLiteral(" · "));
}

void FleetHealth::collect(const QString &key, const QString &line, bool offline) {
    if (offline)
        m_offline << line;
    else
        m_otherLines << line;
    // One key per system, even when it contributes several lines.
    if (!m_noticeKeys.contains(key))
        m_noticeKeys << key;
    if (!m_collect.isActive())
        m_collect.start(Utils::scaledMs(collectMs));
}

void FleetHealth::flushNotices() {
    // Stopped first, so that a manual flush is not followed by a second, empty timeout.
    m_collect.stop();
    QStringList lines;
    if (m_offline.size() == 1)
        lines << tr("Schloss offline: %1").arg(m_offline.first());
    else if (m_offline.size() > 1)
        lines << tr("%n Schlösser offline: %1", nullptr, int(m_offline.size()))
                     .arg(m_offline.join(QStringLiteral(", ")));
    lines << m_otherLines;
    // Copied and cleared before emitting, so a slot that calls collect() starts a fresh batch; the
    // keys are cleared even when no notice is emitted.
    const QStringList keys = m_noticeKeys;
    m_offline.clear();
    m_otherLines.clear();
    m_noticeKeys.clear();
    if (!lines.isEmpty())
        emit notice(lines.join(QLatin1Char('\n')), keys);
}
