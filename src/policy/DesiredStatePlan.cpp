/*
 * Turns desired-state rows into a per-system plan of changes against the member tables the poll
 * read, and renders that plan as JSON, text or an InfoTable. compute groups rows by the systems
 * they name, then for each governed, reachable system finds each person's current member, builds
 * the wanted member with targetOf and lists the differing fields with differences. A second pass
 * over the active members marks those no valid row wants for deactivation, and the login user and
 * unnumbered members as exempt. counts, json, text and table only read the resulting SystemPlan
 * list.
 */
#include "DesiredStatePlan.h"

#include "DesiredStateFile.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace {

// The rights arrays of LockMember and DesiredStateRow are indexed 0 to 2 by this count, and the
// field keys "rights1" to "rights3" follow it.
constexpr int lockCount = 3;

// Both sides of every rights comparison pass through here, so box rights {3, 2, 2} and file rights
// {2, 3} both become "2 3" and yield no field.
QList<int> sorted(const QList<int> &rights) {
    return DesiredStateFile::nameableRights(rights);
}

// The member the row wants on the box: its names and rights; the box's row, if any, as base.
LockMember targetOf(const DesiredStateRow &row, const StdRights &stdRights,
                    const LockMember *current) {
    // Starting from the box's member keeps every field not set below as the box has it, so apply
    // writes only names, the active flag and rights; an addition starts from a default LockMember.
    LockMember target = current ? *current : LockMember();
    target.persNumber = row.persNumber;
    target.lastName = row.lastName;
    target.firstName = row.firstName;
    target.title = row.title;
    // Forced active so that a Reactivate target switches the inactive row back on.
    target.active = 1;
    // With "Vorlage" each lock takes the standard rights of stdRights and the row's own lists are
    // ignored; either way the lists are normalised here, so differences need not sort the target
    // again.
    for (int lock = 0; lock < lockCount; ++lock) {
        target.rights[size_t(lock)] =
            sorted(row.templateRights ? stdRights.rights[size_t(lock)] : row.rights[size_t(lock)]);
    }
    return target;
}

// The fields in which `target` differs from `current` (every field for an addition).
QList<DesiredStatePlan::Field> differences(const LockMember *current, const LockMember &target) {
    QList<DesiredStatePlan::Field> fields;
    // For an addition (no current) every field is recorded with an empty before; for an existing
    // member only fields whose text differs.
    const auto compare = [&](const char *key, const QString &before, const QString &after) {
        if (!current || before != after)
            fields.append({QString::fromLatin1(key), current ? before : QString(), after});
    };
    compare("lastName", current ? current->lastName : QString(), target.lastName);
    compare("firstName", current ? current->firstName : QString(), target.firstName);
    compare("title", current ? current->title : QString(), target.title);
    // Indexed by lock: lock 0 is "rights1", which fieldText shows as "Rechte Schloss 1".
    static const char *const rightKeys[] = {"rights1", "rights2", "rights3"};
    for (int lock = 0; lock < lockCount; ++lock) {
        // The box's rights are normalised like the target's, so canonical strings are compared:
        // box {3, 2} gives "2 3", equal to a target {2, 3}.
        const QString before =
            current ? DesiredStatePlan::rightsList(sorted(current->rights[size_t(lock)]))
                    : QString();
        const QString after = DesiredStatePlan::rightsList(target.rights[size_t(lock)]);
        // For an addition a lock with no rights is left out rather than listed as empty; for an
        // existing member every lock goes to compare, which drops the unchanged ones.
        if (current || !after.isEmpty())
            compare(rightKeys[lock], before, after);
    }
    return fields;
}

} // namespace

// An empty list gives an empty string, which differences uses to tell a lock without rights.
QString DesiredStatePlan::rightsList(const QList<int> &rights) {
    QStringList ids;
    for (const int right : rights)
        ids.append(QString::number(right));
    return ids.join(QLatin1Char(' '));
}

QList<DesiredStatePlan::SystemPlan> DesiredStatePlan::compute(const QList<DesiredStateRow> &rows,
                                                              const QList<System> &systems,
                                                              const StdRights &stdRights,
                                                              const QDate &today) {
    QList<SystemPlan> plan;
    // Rows by the systems they name, so that each system looks only at its own rows: the plan
    // grows with the rows and the member tables, not with their product.
    QList<int> everySystem;
    // Keys are the host:port values the reader resolved each named system to; values are indexes
    // into rows in ascending order.
    QHash<QString, QList<int>> bySystem;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].everySystem) {
            everySystem.append(i);
            continue;
        }
        for (const QString &hostPort : rows[i].systems)
            bySystem[hostPort].append(i);
    }
    for (const System &system : systems) {
        const QList<int> named = bySystem.value(system.hostPort);
        // A system neither named nor covered by a "*" row gets no entry at all, reachable or not.
        if (named.isEmpty() && everySystem.isEmpty())
            continue;
        SystemPlan entry;
        entry.hostPort = system.hostPort;
        entry.server = system.server;
        entry.state = system.state;
        // Reachable needs both state "online" and a member table; otherwise the system is listed
        // with no changes and counts once as unreachable.
        entry.reachable = system.state == QLatin1String("online") && system.members.has_value();
        if (!entry.reachable) {
            plan.append(entry);
            continue;
        }
        const QList<LockMember> &members = *system.members;
        // Each person's active row (the lowest lock user number) and inactive row.
        QHash<qint64, const LockMember *> activeOf;
        QHash<qint64, const LockMember *> inactiveOf;
        activeOf.reserve(members.size());
        for (const LockMember &m : members) {
            QHash<qint64, const LockMember *> &index = m.active != 0 ? activeOf : inactiveOf;
            // operator[] inserts a null slot the first time a personnel number is seen, so the
            // first member always takes it.
            const LockMember *&slot = index[m.persNumber];
            if (!slot || m.lockUser < slot->lockUser)
                slot = &m;
        }
        QSet<qint64> wanted;
        // The file's rows for this system in file order: "*" rows and named ones merged.
        QList<int> own = everySystem + named;
        if (!everySystem.isEmpty() && !named.isEmpty())
            std::sort(own.begin(), own.end());
        for (const int index : std::as_const(own)) {
            const DesiredStateRow &row = rows[index];
            // A row not valid today is skipped before its person is marked wanted, so that
            // person's active member is deactivated below unless another valid row wants them.
            if (!row.validOn(today))
                continue;
            // The login user is neither wanted nor changed here; the pass over active members
            // marks their active member Exempt, and nothing is listed when they have none.
            if (row.persNumber == system.loginUser)
                continue; // shown as exempt below
            wanted.insert(row.persNumber);
            PlannedChange change;
            change.persNumber = row.persNumber;
            change.templateRights = row.templateRights;
            const LockMember *active = activeOf.value(row.persNumber);
            // The inactive row is consulted only without an active one, so a person having both is
            // compared with the active member and the inactive row stays untouched.
            const LockMember *inactive = active ? nullptr : inactiveOf.value(row.persNumber);
            const LockMember *current = active ? active : inactive;
            change.target = targetOf(row, stdRights, current);
            change.fields = differences(current, change.target);
            if (current) {
                change.current = *current;
                change.lockUser = current->lockUser;
                change.memberId = current->id;
            }
            // No member means Add; only an inactive one means Reactivate even when no field
            // differs; an active one with differences means Change; an active one that matches
            // plans nothing.
            if (!current)
                change.action = Add;
            else if (inactive)
                change.action = Reactivate;
            else if (!change.fields.isEmpty())
                change.action = Change;
            else
                continue; // as it should be
            entry.changes.append(change);
        }
        // Copied and stably sorted by lock user so exemptions and deactivations are listed in lock
        // user order, whatever order the box returned.
        QList<LockMember> active;
        for (const LockMember &m : members) {
            if (m.active != 0)
                active.append(m);
        }
        std::stable_sort(
            active.begin(), active.end(),
            [](const LockMember &a, const LockMember &b) { return a.lockUser < b.lockUser; });
        for (const LockMember &m : std::as_const(active)) {
            PlannedChange change;
            change.persNumber = m.persNumber;
            change.lockUser = m.lockUser;
            change.memberId = m.id;
            change.current = m;
            change.target = m;
            // The reader rejects personnel numbers below 1, so no row can name such members; they
            // and the login user are listed as Exempt, target equal to current.
            if (m.persNumber <= 0 || m.persNumber == system.loginUser) {
                change.action = Exempt;
            } else if (!wanted.contains(m.persNumber)) {
                // The person has no valid row for this system; the target differs from current
                // only in the active flag.
                change.action = Deactivate;
                change.target.active = 0;
            } else {
                // A wanted person's active member is left alone here: the one compared above got
                // its change in the first pass, and a second active lock user of that person, the
                // higher number, is neither changed nor deactivated.
                continue;
            }
            entry.changes.append(change);
        }
        plan.append(entry);
    }
    return plan;
}

// Keeps every change but the exempt, in plan order; indexes receives each kept change's position
// in system.changes, the index table's result callback is called with.
QList<DesiredStatePlan::PlannedChange> DesiredStatePlan::writesOf(const SystemPlan &system,
                                                                  QList<int> *indexes) {
    QList<PlannedChange> writes;
    for (int c = 0; c < system.changes.size(); ++c) {
        if (system.changes[c].action == Exempt)
            continue;
        writes.append(system.changes[c]);
        if (indexes)
            indexes->append(c);
    }
    return writes;
}

// Unreachable is counted per system, the actions per change; an unreachable system has no changes,
// so it adds only to unreachable.
DesiredStatePlan::Counts DesiredStatePlan::counts(const QList<SystemPlan> &plan) {
    Counts counts;
    for (const SystemPlan &system : plan) {
        if (!system.reachable)
            ++counts.unreachable;
        for (const PlannedChange &change : system.changes) {
            switch (change.action) {
            case Add:
                ++counts.add;
                break;
            case Reactivate:
                ++counts.reactivate;
                break;
            case Change:
                ++counts.change;
                break;
            case Deactivate:
                ++counts.deactivate;
                break;
            case Exempt:
                ++counts.exempt;
                break;
            }
        }
    }
    return counts;
}

// Stable English keys for the JSON output; an Action outside the enum gives an empty string.
QString DesiredStatePlan::actionKey(Action action) {
    switch (action) {
    case Add:
        return QStringLiteral("add");
    case Reactivate:
        return QStringLiteral("reactivate");
    case Change:
        return QStringLiteral("change");
    case Deactivate:
        return QStringLiteral("deactivate");
    case Exempt:
        return QStringLiteral("exempt");
    }
    return QString();
}

QString DesiredStatePlan::actionText(Action action) {
    switch (action) {
    case Add:
        return tr("hinzufügen");
    case Reactivate:
        return tr("reaktivieren");
    case Change:
        return tr("ändern");
    case Deactivate:
        return tr("deaktivieren");
    case Exempt:
        return tr("ausgenommen");
    }
    return QString();
}

QString DesiredStatePlan::fieldText(const QString &key) {
    if (key == QLatin1String("lastName"))
        return tr("Nachname");
    if (key == QLatin1String("firstName"))
        return tr("Vorname");
    if (key == QLatin1String("title"))
        return tr("Titel");
    // mid(6) takes what follows "rights": "rights3" gives "Rechte Schloss 3". Any other key is
    // returned as it is.
    if (key.startsWith(QLatin1String("rights")))
        return tr("Rechte Schloss %1").arg(key.mid(6));
    return key;
}

// One object per planned system, unreachable ones included with their state and an empty changes
// array; a Deactivate or Exempt change has an empty fields object.
QByteArray DesiredStatePlan::json(const QList<SystemPlan> &plan) {
    QJsonArray systems;
    for (const SystemPlan &system : plan) {
        QJsonArray changes;
        for (const PlannedChange &change : system.changes) {
            QJsonObject fields;
            for (const Field &field : change.fields) {
                fields.insert(field.key, QJsonObject{{QStringLiteral("before"), field.before},
                                                     {QStringLiteral("after"), field.after}});
            }
            changes.append(QJsonObject{{QStringLiteral("action"), actionKey(change.action)},
                                       {QStringLiteral("persNumber"), change.persNumber},
                                       {QStringLiteral("lockUser"), change.lockUser},
                                       {QStringLiteral("fields"), fields}});
        }
        systems.append(QJsonObject{{QStringLiteral("host"), system.hostPort},
                                   {QStringLiteral("server"), system.server},
                                   {QStringLiteral("state"), system.state},
                                   {QStringLiteral("changes"), changes}});
    }
    const Counts c = counts(plan);
    const QJsonObject counts{
        {QStringLiteral("add"), c.add},       {QStringLiteral("reactivate"), c.reactivate},
        {QStringLiteral("change"), c.change}, {QStringLiteral("deactivate"), c.deactivate},
        {QStringLiteral("exempt"), c.exempt}, {QStringLiteral("unreachable"), c.unreachable}};
    // Compact JSON on one line, ended by a newline.
    return QJsonDocument(QJsonObject{{QStringLiteral("systems"), systems},
                                     {QStringLiteral("counts"), counts}})
               .toJson(QJsonDocument::Compact) +
           '\n';
}

// Deactivate and Exempt have no field list. An addition shows only the new value since its before
// is always empty; a Reactivate without differences gives an empty text.
QString DesiredStatePlan::changeText(const PlannedChange &change) {
    if (change.action == Deactivate || change.action == Exempt)
        return QString();
    QStringList parts;
    for (const Field &field : change.fields) {
        parts.append(change.action == Add
                         ? QStringLiteral("%1: %2").arg(fieldText(field.key), field.after)
                         : QStringLiteral("%1: %2 → %3")
                               .arg(fieldText(field.key), field.before, field.after));
    }
    return parts.join(QStringLiteral("; "));
}

// result is called with the index of the system in plan and of the change in system.changes,
// Exempt ones included, so a caller that applied writesOf maps back through its indexes.
InfoTable DesiredStatePlan::table(const QList<SystemPlan> &plan,
                                  const std::function<QString(int, int)> &result) {
    InfoTable table;
    table.headerRow = true;
    table.alternateRows = true;
    table.borderWidth = 1;
    table.widthPercent = 100;
    QList<InfoCell> header{
        InfoCell::textCell(tr("Schloss")),         InfoCell::textCell(tr("Servername")),
        InfoCell::textCell(tr("Aktion")),          InfoCell::textCell(tr("Personalnummer")),
        InfoCell::textCell(tr("Schlossbenutzer")), InfoCell::textCell(tr("Änderungen"))};
    if (result)
        header.append(InfoCell::textCell(tr("Ergebnis")));
    table.appendRow(header);
    for (int s = 0; s < plan.size(); ++s) {
        const SystemPlan &system = plan[s];
        // An unreachable system is one row of three cells, without a result cell even when that
        // column is shown.
        if (!system.reachable) {
            table.appendRow({InfoCell::textCell(system.hostPort), InfoCell::textCell(system.server),
                             InfoCell::textCell(tr("nicht erreichbar"))});
            continue;
        }
        for (int c = 0; c < system.changes.size(); ++c) {
            const PlannedChange &change = system.changes[c];
            // Lock user 0, an addition, shows as an empty cell rather than "0".
            QList<InfoCell> row{InfoCell::textCell(system.hostPort),
                                InfoCell::textCell(system.server),
                                InfoCell::textCell(actionText(change.action)),
                                InfoCell::numberCell(change.persNumber),
                                change.lockUser != 0 ? InfoCell::numberCell(change.lockUser)
                                                     : InfoCell::textCell(QString()),
                                InfoCell::textCell(changeText(change))};
            if (result)
                row.append(InfoCell::textCell(result(s, c)));
            table.appendRow(row);
        }
    }
    return table;
}

QString DesiredStatePlan::text(const QList<SystemPlan> &plan) {
    QString out;
    for (const SystemPlan &system : plan) {
        // The server is named in parentheses only when one is known.
        out += system.server.isEmpty()
                   ? system.hostPort
                   : QStringLiteral("%1 (%2)").arg(system.hostPort, system.server);
        out += QLatin1Char('\n');
        if (!system.reachable) {
            out += QStringLiteral("  %1\n").arg(tr("nicht erreichbar"));
            continue;
        }
        for (const PlannedChange &change : system.changes) {
            // A field width of -13 pads the action left-aligned to 13 characters, so the personnel
            // numbers line up in one column.
            out += QStringLiteral("  %1  %2")
                       .arg(actionText(change.action), -13)
                       .arg(tr("Personalnummer %1").arg(change.persNumber));
            if (change.lockUser != 0)
                out += QStringLiteral(", ") + tr("Schlossbenutzer %1").arg(change.lockUser);
            out += QLatin1Char('\n');
            if (change.action == Deactivate || change.action == Exempt)
                continue;
            // Every field is printed as before → after; for an addition the before side is empty.
            for (const Field &field : change.fields) {
                out += QStringLiteral("      %1: %2 → %3\n")
                           .arg(fieldText(field.key), field.before, field.after);
            }
        }
    }
    // Closing summary line with the same counts json reports.
    const Counts c = counts(plan);
    out += tr("%1 hinzufügen, %2 reaktivieren, %3 ändern, %4 deaktivieren, %5 ausgenommen, %6 "
              "nicht erreichbar")
               .arg(c.add)
               .arg(c.reactivate)
               .arg(c.change)
               .arg(c.deactivate)
               .arg(c.exempt)
               .arg(c.unreachable);
    out += QLatin1Char('\n');
    return out;
}
