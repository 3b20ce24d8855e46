#pragma once

#include "DesiredStateRow.h"
#include "api/LockMember.h"
#include "export/InfoTable.h"
#include "settings/StdRights.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What a desired-state file would change on each lock system it governs, computed from the
// member tables the poll read; never writes to a box. Per person and system: "hinzufügen",
// "reaktivieren", "ändern" (each field before → after), "deaktivieren", "ausgenommen"; a
// governed system that is not online is "nicht erreichbar" with nothing planned.
class DesiredStatePlan {
    Q_DECLARE_TR_FUNCTIONS(DesiredStatePlan)
public:
    enum Action : int { Add, Reactivate, Change, Deactivate, Exempt };

    struct Field {
        QString key; // "lastName", "firstName", "title", "rights1" … "rights3"
        QString before;
        QString after;
        bool operator==(const Field &) const = default;
    };

    struct PlannedChange {
        Action action = Add;
        qint64 persNumber = 0;
        int lockUser = 0; // 0 for a lock user still to be added
        int memberId = 0; // the member's row on the box; 0 for one still to be added
        QList<Field> fields;
        // The lock user as the box had it when the plan was made (none for an addition), and
        // as it is to be: apply re-checks the one and writes the other.
        std::optional<LockMember> current;
        LockMember target;
        bool templateRights = false;
    };

    // One lock system as the plan sees it.
    struct System {
        QString hostPort;
        QString server;
        QString state;                            // "online", "offline", "refused" or "certificate"
        std::optional<QList<LockMember>> members; // every member row, read by the poll
        qint64 loginUser = 0;                     // the user number the console logs in with there
        int locks = 3;                            // locks the controller drives
    };

    struct SystemPlan {
        QString hostPort;
        QString server;
        QString state;
        bool reachable = false;
        QList<PlannedChange> changes;
    };

    struct Counts {
        int add = 0;
        int reactivate = 0;
        int change = 0;
        int deactivate = 0;
        int exempt = 0;
        int unreachable = 0;
        // Changes that apply would write.
        int writes() const { return add + reactivate + change + deactivate; }
    };

    // The plan for every system some row names (all with "*"), in list order.
    static QList<SystemPlan> compute(const QList<DesiredStateRow> &rows,
                                     const QList<System> &systems, const StdRights &stdRights,
                                     const QDate &today);
    static Counts counts(const QList<SystemPlan> &plan);
    // The changes of `system` that apply writes (every one but the exempt), with their
    // indexes in system.changes when `indexes` is given.
    static QList<PlannedChange> writesOf(const SystemPlan &system, QList<int> *indexes = nullptr);

    // {"systems":[{"host":…,"server":…,"state":…,"changes":[{"action":…,"persNumber":N,
    //   "lockUser":N,"fields":{"lastName":{"before":…,"after":…},…}}]}],"counts":{…}}
    static QByteArray json(const QList<SystemPlan> &plan);
    // The plan for people: one line per change, grouped by system.
    static QString text(const QList<SystemPlan> &plan);

    // One change for people: "Nachname: Alt → Neu; Rechte Schloss 1: 2 → 2 3".
    static QString changeText(const PlannedChange &change);
    // The plan as a table for the exports: system, server, action, personnel number, lock
    // user, changes, and the result of each change when `result` gives one (system index,
    // change index). A system that is not reachable is one row "nicht erreichbar".
    static InfoTable table(const QList<SystemPlan> &plan,
                           const std::function<QString(int, int)> &result = {});

    static QString actionKey(Action action);  // "add", "reactivate", …
    static QString actionText(Action action); // "hinzufügen", "reaktivieren", …
    static QString fieldText(const QString &key);
    // Right ids as the plan shows them: "2 3 10".
    static QString rightsList(const QList<int> &rights);
};
