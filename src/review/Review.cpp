/*
 * Holds an access review's rows per system and the rules for deciding them, following the boxes'
 * member tables over time. start() or restore() builds the review; decide() records decisions
 * after refusal() allows them; refresh() compares rows with freshly read member tables and reopens
 * those that changed. revocationPlan() turns revoking rows into planned deactivations or rights
 * changes, rowOf() and setResult() attach each change's outcome to its row, and finish() closes
 * the review, after which refusal() and refresh() reject further changes. Rights are always
 * compared through DesiredStateFile::nameableRights(), so rights outside that set never count as a
 * change.
 */
#include "Review.h"

#include "export/MemberTable.h"
#include "policy/DesiredStateFile.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// Rights slots per member; clamps, loops and rightsText()'s range check all use it.
constexpr int lockCount = 3;

// Element by element: QList's own comparison hands an empty list's null data to memcmp.
bool sameIds(const QList<int> &a, const QList<int> &b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Only nameable rights are compared, so a difference outside that set leaves two members equal
// here.
bool sameRights(const LockMember &a, const LockMember &b) {
    for (size_t lock = 0; lock < lockCount; ++lock) {
        if (!sameIds(DesiredStateFile::nameableRights(a.rights[lock]),
                     DesiredStateFile::nameableRights(b.rights[lock])))
            return false;
    }
    return true;
}

// Whether the box's lock user is still what the review decided on.
bool unchanged(const LockMember &now, const LockMember &seen) {
    // The active state is compared as a flag, so two different non-zero values count as the same.
    return now.persNumber == seen.persNumber && now.lockUser == seen.lockUser &&
           (now.active != 0) == (seen.active != 0) && now.lastName == seen.lastName &&
           now.firstName == seen.firstName && now.title == seen.title && sameRights(now, seen);
}

// The lock user as the box holds it once the row's revocation is carried out: what a
// refresh after the apply finds, which is no change of the lock user under review.
LockMember revokedState(const ReviewRow &row) {
    LockMember after = row.member;
    // Revoke only clears the active state; RevokeRights removes the revoked ids from the full
    // rights lists; any other decision returns the member as reviewed.
    if (row.decision == ReviewRow::Revoke) {
        after.active = 0;
    } else if (row.decision == ReviewRow::RevokeRights) {
        for (size_t lock = 0; lock < lockCount; ++lock)
            after.rights[lock].removeIf(
                [&row, lock](int right) { return row.revoked[lock].contains(right); });
    }
    return after;
}

// Linear search by member id into the given list; the pointer is valid only while that list is
// unchanged.
const LockMember *byId(const QList<LockMember> &members, int id) {
    for (const LockMember &m : members) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

} // namespace

QString Review::idFor(const QDateTime &now) {
    // Converted to UTC first, so the id does not depend on the local time zone, and its fields run
    // from year to second.
    return now.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

Review Review::start(const QString &id, const QList<DesiredStatePlan::System> &systems,
                     qint64 reviewer, const QString &osUser, const QDateTime &now) {
    Review review;
    review.m_id = id;
    review.m_reviewer = reviewer;
    review.m_osUser = osUser;
    review.m_started = now.toUTC();
    review.m_systems.reserve(systems.size());
    for (const DesiredStatePlan::System &system : systems) {
        ReviewSystem scope;
        scope.hostPort = system.hostPort;
        scope.server = system.server;
        // An unknown or zero lock count still shows lock 1, and more than three is capped: 0 gives
        // 1, 5 gives 3.
        scope.locks = std::clamp(system.locks, 1, lockCount);
        scope.loginUser = system.loginUser;
        // Whether a member table existed at the start; the evidence prints "nicht erreichbar"
        // otherwise, and refresh() uses it to mark added rows.
        scope.read = system.members.has_value();
        if (system.members) {
            scope.rows.reserve(system.members->size());
            for (const LockMember &m : *system.members) {
                // Inactive lock users get no row; each row starts open and unmarked.
                if (m.active != 0)
                    scope.rows.append(ReviewRow{m, ReviewRow::Open, {}, {}, {}, false, {}});
            }
        }
        review.m_systems.append(scope);
    }
    return review;
}

Review Review::restore(const QString &id, qint64 reviewer, const QString &osUser,
                       const QDateTime &started, const QDateTime &finished,
                       const QByteArray &trailHash, const QList<ReviewSystem> &systems) {
    Review review;
    review.m_id = id;
    review.m_reviewer = reviewer;
    review.m_osUser = osUser;
    // Times are taken as saved, without the UTC conversion start() and finish() apply.
    review.m_started = started;
    review.m_finished = finished;
    review.m_trailHash = trailHash;
    review.m_systems = systems;
    return review;
}

// Linear search by address; -1 when the system is not in the scope.
int Review::systemIndex(const QString &hostPort) const {
    for (int s = 0; s < m_systems.size(); ++s) {
        if (m_systems[s].hostPort == hostPort)
            return s;
    }
    return -1;
}

Review::Counts Review::counts() const {
    Counts c;
    for (const ReviewSystem &system : m_systems) {
        c.total += int(system.rows.size());
        for (const ReviewRow &row : system.rows) {
            switch (row.decision) {
            case ReviewRow::Open:
                // Only open rows are counted as changed; a marked row that has been decided again
                // counts under its decision instead.
                c.changed += row.changedSinceStart ? 1 : 0;
                break;
            case ReviewRow::Confirm:
                ++c.confirmed;
                break;
            case ReviewRow::Revoke:
                ++c.revoked;
                break;
            case ReviewRow::RevokeRights:
                ++c.revokedRights;
                break;
            }
        }
    }
    // Example: 10 rows with 6 confirmed, 1 revoked, 1 rights revoked and 2 open gives decided 8 of
    // total 10.
    c.decided = c.confirmed + c.revoked + c.revokedRights;
    return c;
}

QString Review::refusal(RowRef ref, ReviewRow::Decision decision,
                        const std::array<QList<int>, 3> &revoked) const {
    // Covers a default RowRef {-1, -1} as well.
    if (ref.system < 0 || ref.system >= m_systems.size() || ref.row < 0 ||
        ref.row >= m_systems[ref.system].rows.size())
        return tr("Diesen Schlossbenutzer gibt es in der Prüfung nicht.");
    if (isFinished())
        return tr("Die Berechtigungsprüfung ist abgeschlossen.");
    const ReviewSystem &system = m_systems[ref.system];
    const LockMember &member = system.rows[ref.row].member;
    // Open and Confirm need no further checks, even for the login user or an inactive one.
    if (decision == ReviewRow::Open || decision == ReviewRow::Confirm)
        return QString();
    // A zero or negative number is not matched, so an unset login user protects nobody.
    if (member.persNumber > 0 && member.persNumber == system.loginUser)
        return tr("Mit diesem Schlossbenutzer meldet sich die Konsole an; er kann hier nicht "
                  "entzogen werden.");
    if (member.active == 0)
        return tr("Der Schlossbenutzer ist nicht mehr aktiv.");
    // Only RevokeRights reaches the checks below.
    if (decision == ReviewRow::Revoke)
        return QString();
    // `any`: at least one right is named; `keepsSome`: across all three locks, at least one held
    // nameable right would remain. Example: lock 1 holds {2, 3} and lock 2 holds {10}; revoking 3
    // on lock 1 is allowed, revoking 2 and 3 on lock 1 and 10 on lock 2 is refused.
    bool any = false;
    bool keepsSome = false;
    for (size_t lock = 0; lock < lockCount; ++lock) {
        const QList<int> held = DesiredStateFile::nameableRights(member.rights[lock]);
        for (const int right : revoked[lock]) {
            if (!held.contains(right))
                return tr("Der Schlossbenutzer hat das Recht %1 auf Schloss %2 nicht.")
                    .arg(right)
                    .arg(lock + 1);
            any = true;
        }
        for (const int right : held)
            keepsSome = keepsSome || !revoked[lock].contains(right);
    }
    if (!any)
        return tr("Es ist kein Recht zum Entziehen gewählt.");
    if (!keepsSome)
        return tr("Alle Rechte zu entziehen heißt, den Zugang zu entziehen.");
    return QString();
}

bool Review::decide(RowRef ref, ReviewRow::Decision decision,
                    const std::array<QList<int>, 3> &revoked, const QString &comment,
                    const QDateTime &now) {
    // The same checks as refusal(), so a refused decision leaves the row untouched.
    if (!refusal(ref, decision, revoked).isEmpty())
        return false;
    ReviewRow &row = m_systems[ref.system].rows[ref.row];
    row.decision = decision;
    // Cleared for every decision, so a row moved away from RevokeRights keeps no stale rights.
    row.revoked = {};
    if (decision == ReviewRow::RevokeRights) {
        for (size_t lock = 0; lock < lockCount; ++lock)
            row.revoked[lock] = DesiredStateFile::nameableRights(revoked[lock]);
    }
    row.comment = comment;
    // Going back to Open removes the decision time; the comment is replaced in every case.
    row.decidedAt = decision == ReviewRow::Open ? QDateTime() : now.toUTC();
    return true;
}

QList<Review::RowRef> Review::refresh(int system, const QList<LockMember> &members) {
    QList<RowRef> touched;
    if (system < 0 || system >= m_systems.size() || isFinished())
        return touched;
    ReviewSystem &scope = m_systems[system];
    // Captured before `read` is set at the end, so rows added on a system's first successful read
    // are not marked as changed.
    const bool readBefore = scope.read;
    QHash<int, const LockMember *> memberOfId;
    memberOfId.reserve(members.size());
    // Pointers into `members`, which outlives this call.
    for (const LockMember &m : members)
        memberOfId.insert(m.id, &m);
    QSet<int> held;
    held.reserve(scope.rows.size());
    for (int r = 0; r < scope.rows.size(); ++r) {
        // Read through a const view so the list is not detached only to look at a row.
        const ReviewRow &seen = std::as_const(scope.rows)[r];
        held.insert(seen.member.id);
        // A member gone from the box keeps its last known data but counts as inactive.
        const LockMember *now = memberOfId.value(seen.member.id);
        LockMember current = now ? *now : seen.member;
        if (!now)
            current.active = 0; // gone from the box: no access left
        // A row whose revocation the box already shows is left alone: after a revoked user is
        // deactivated or removed, or the revoked rights are gone, the refreshed state equals
        // revokedState() and the decision stands.
        if (unchanged(current, seen.member) ||
            (seen.revokes() && unchanged(current, revokedState(seen))))
            continue;
        // Any other difference takes the box's current data and reopens the row; its comment and
        // result are kept.
        ReviewRow &row = scope.rows[r];
        row.member = current;
        row.decision = ReviewRow::Open;
        row.revoked = {};
        row.decidedAt = QDateTime();
        row.changedSinceStart = true;
        touched.append({system, r});
    }
    for (const LockMember &m : members) {
        // `held` holds the ids of every existing row, so a known user is never added twice; new
        // rows are appended, and earlier RowRefs stay valid.
        if (m.active == 0 || held.contains(m.id))
            continue;
        scope.rows.append(ReviewRow{m, ReviewRow::Open, {}, {}, {}, readBefore, {}});
        touched.append({system, int(scope.rows.size()) - 1});
    }
    // Set only after a member table was actually compared.
    scope.read = true;
    return touched;
}

QList<Review::RowRef> Review::refresh(const QList<DesiredStatePlan::System> &systems) {
    QList<RowRef> touched;
    for (const DesiredStatePlan::System &system : systems) {
        // Systems outside the scope, or without a member table, are skipped; the scope never gains
        // systems.
        const int index = systemIndex(system.hostPort);
        if (index >= 0 && system.members)
            touched += refresh(index, *system.members);
    }
    return touched;
}

QList<DesiredStatePlan::SystemPlan>
Review::revocationPlan(const QList<DesiredStatePlan::System> &systems) const {
    QList<DesiredStatePlan::SystemPlan> plan;
    for (const ReviewSystem &scope : m_systems) {
        // Systems with no revoking row are left out entirely.
        const bool revokes = std::any_of(scope.rows.begin(), scope.rows.end(),
                                         [](const ReviewRow &row) { return row.revokes(); });
        if (!revokes)
            continue;
        DesiredStatePlan::SystemPlan system;
        system.hostPort = scope.hostPort;
        system.server = scope.server;
        const auto held = std::find_if(
            systems.begin(), systems.end(),
            [&scope](const DesiredStatePlan::System &s) { return s.hostPort == scope.hostPort; });
        // A system missing from `systems` is reported "offline"; one without a member table is
        // added with no changes, so the plan still shows it.
        system.state = held != systems.end() ? held->state : QStringLiteral("offline");
        system.reachable = held != systems.end() && held->members.has_value();
        if (!system.reachable) {
            plan.append(system);
            continue;
        }
        for (const ReviewRow &row : scope.rows) {
            if (!row.revokes())
                continue;
            // Changes start from the box's current state, not from the reviewed one, so rights
            // granted since the decision are kept unless revoked.
            const LockMember *now = byId(*held->members, row.member.id);
            // A user already gone or inactive needs no change for either kind of revocation.
            if (!now || now->active == 0)
                continue; // nothing left to take away
            DesiredStatePlan::PlannedChange change;
            change.persNumber = now->persNumber;
            change.lockUser = now->lockUser;
            change.memberId = now->id;
            change.current = *now;
            change.target = *now;
            if (row.decision == ReviewRow::Revoke) {
                change.action = DesiredStatePlan::Deactivate;
                change.target.active = 0;
            } else {
                change.action = DesiredStatePlan::Change;
                for (size_t lock = 0; lock < lockCount; ++lock) {
                    // One field per lock whose nameable rights differ, named "rights1" to
                    // "rights3", with the lists before and after.
                    const QList<int> before = DesiredStateFile::nameableRights(now->rights[lock]);
                    change.target.rights[lock].removeIf(
                        [&row, lock](int right) { return row.revoked[lock].contains(right); });
                    const QList<int> after =
                        DesiredStateFile::nameableRights(change.target.rights[lock]);
                    if (!sameIds(before, after))
                        change.fields.append({QStringLiteral("rights%1").arg(lock + 1),
                                              DesiredStatePlan::rightsList(before),
                                              DesiredStatePlan::rightsList(after)});
                }
                if (change.fields.isEmpty())
                    continue; // the revoked rights are gone already
            }
            system.changes.append(change);
        }
        // A system whose revocations are all done already is not in the plan.
        if (!system.changes.isEmpty())
            plan.append(system);
    }
    return plan;
}

// Rows are found by member id, the id a planned change carries; an unknown address or id gives
// {-1, -1}, which setResult() ignores.
Review::RowRef Review::rowOf(const QString &hostPort, int memberId) const {
    const int s = systemIndex(hostPort);
    if (s < 0)
        return {};
    const QList<ReviewRow> &rows = m_systems[s].rows;
    for (int r = 0; r < rows.size(); ++r) {
        if (rows[r].member.id == memberId)
            return {s, r};
    }
    return {};
}

// Works on a finished review too.
void Review::setResult(RowRef ref, const QString &result) {
    if (ref.system < 0 || ref.system >= m_systems.size() || ref.row < 0 ||
        ref.row >= m_systems[ref.system].rows.size())
        return;
    m_systems[ref.system].rows[ref.row].result = result;
}

void Review::finish(const QDateTime &now, const QByteArray &trailHash) {
    // A second call overwrites the end time and the hash.
    m_finished = now.toUTC();
    m_trailHash = trailHash;
}

QString Review::rightsText(const LockMember &member, int lock) {
    // `lock` is 1-based; outside 1 to 3 the text is empty.
    if (lock < 1 || lock > lockCount)
        return QString();
    const QList<int> ids = DesiredStateFile::nameableRights(member.rights[size_t(lock - 1)]);
    // No nameable rights gives an empty text, even when the summary would have words.
    if (ids.isEmpty())
        return QString();
    const QString words = MemberTable::rightsSummary(member, lock);
    const QString list = DesiredStatePlan::rightsList(ids);
    // Without summary words only the id list is shown.
    return words.isEmpty() ? list : QStringLiteral("%1 (%2)").arg(words, list);
}

QString Review::decisionText(ReviewRow::Decision decision) {
    switch (decision) {
    case ReviewRow::Open:
        return tr("offen");
    case ReviewRow::Confirm:
        return tr("bestätigen");
    case ReviewRow::Revoke:
        return tr("entziehen");
    case ReviewRow::RevokeRights:
        return tr("Rechte entziehen");
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

// Untranslated keys for saving, unlike decisionText(); decisionOf() maps them back.
QString Review::decisionKey(ReviewRow::Decision decision) {
    switch (decision) {
    case ReviewRow::Open:
        return QStringLiteral("open");
    case ReviewRow::Confirm:
        return QStringLiteral("confirm");
    case ReviewRow::Revoke:
        return QStringLiteral("revoke");
    case ReviewRow::RevokeRights:
        return QStringLiteral("revoke-rights");
    }
    return QString();
}

// Tries each decision in turn; an unknown key gives no value.
std::optional<ReviewRow::Decision> Review::decisionOf(const QString &key) {
    for (const ReviewRow::Decision d :
         {ReviewRow::Open, ReviewRow::Confirm, ReviewRow::Revoke, ReviewRow::RevokeRights}) {
        if (decisionKey(d) == key)
            return d;
    }
    return std::nullopt;
}

// Only nameable rights, lock numbers 1-based, in lock order: lock 3 holding {4, 5} gives "3:4
// 3:5"; no rights gives an empty string.
QString Review::rightsPairs(const std::array<QList<int>, 3> &rights) {
    QStringList pairs;
    for (size_t lock = 0; lock < lockCount; ++lock) {
        for (const int right : DesiredStateFile::nameableRights(rights[lock]))
            pairs.append(QStringLiteral("%1:%2").arg(lock + 1).arg(right));
    }
    return pairs.join(QLatin1Char(' '));
}
