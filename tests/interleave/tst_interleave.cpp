// Commands, polls, reconnects, staff loads and quitting interleaved on the real window against
// stand-in boxes with slow, silent and dropping faults. Whatever the order, no lock user number
// is given twice, no release is reported that the box did not confirm, the tree ends up showing
// each box's own member table, and a quit ends every wait at once.
#include "AdminTestSupport.h"
#include "StaffdirSim.h"
#include "TestSupport.h"

#include "api/LwTcpApi.h"
#include "ops/FixedAnswers.h"
#include "ops/ReconnectOperation.h"
#include "ops/ReleaseOperation.h"
#include "ops/UnifyOperation.h"
#include "ui/LockBusy.h"
#include "ui/MemberDistribution.h"
#include "ui/RemoteRelease.h"
#include "ui/StaffBranch.h"
#include "util/Utils.h"
#include "util/Wait.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <time.h>

using namespace AdminTest;

namespace {

constexpr int Boxes = 3;
constexpr char releasedText[] = "Der Mitarbeiter wurde erfolgreich freigeschaltet";

qint64 threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QList<lwTreeWidgetItem *> lockUserRows(const theLwConnection *record) {
    QList<lwTreeWidgetItem *> rows;
    if (const QTreeWidgetItem *group = GuiDriver::userGroup(GuiDriver::rowOf(record))) {
        for (int i = 0; i < group->childCount(); ++i) {
            auto *row = GuiDriver::row(group->child(i));
            // The administrator stays: without it the box refuses the console's login.
            if (row->kind == lwTreeWidgetItem::KindLockUser &&
                row->member().persNumber != LockboxSim::AdminId)
                rows << row;
        }
    }
    return rows;
}

void staffRows(QTreeWidgetItem *item, QList<lwTreeWidgetItem *> &rows) {
    for (int i = 0; i < item->childCount(); ++i) {
        auto *row = GuiDriver::row(item->child(i));
        if (row->kind == lwTreeWidgetItem::KindStaffMember)
            rows << row;
        staffRows(row, rows);
    }
}

} // namespace

class TestInterleave : public QObject {
    Q_OBJECT

private:
    LockboxSim m_locks;
    // Answers the questions of operations started directly on the fleet.
    FixedAnswers m_yes{true};
    LwTest::StaffdirSim m_directory;
    std::unique_ptr<lwStudioMainForm> m_window;
    QSet<int> m_adminIds; // database ids of the boxes' administrators

    theLwConnection *record(int box) const { return m_window->connections.value(box); }

    // A staff row to copy onto the locks. Copies go by database id: one with the id of a box's
    // administrator would overwrite the administrator and lock the console out.
    lwTreeWidgetItem *staffRow(QRandomGenerator &random) const {
        QList<lwTreeWidgetItem *> rows;
        if (m_window->staffBranch->staffRootItem)
            staffRows(m_window->staffBranch->staffRootItem, rows);
        rows.removeIf([this](const lwTreeWidgetItem *row) {
            return row->member().persNumber == LockboxSim::AdminId ||
                   m_adminIds.contains(row->member().id);
        });
        return rows.isEmpty() ? nullptr : rows.at(random.bounded(int(rows.size())));
    }

    int releasesConfirmed() const {
        int count = 0;
        for (int box = 0; box < Boxes; ++box)
            count += m_locks.value(box, "SELECT COUNT(*) FROM RELEASES WHERE RC = 0").toInt();
        return count;
    }

    // Lock user numbers that two active members of one box share.
    QStringList duplicateLockUsers() const {
        QStringList found;
        for (int box = 0; box < Boxes; ++box) {
            for (const QVariantList &row :
                 m_locks.query(box, "SELECT LOCKUSER FROM MEMBERS WHERE ACTIVE = 1 AND "
                                    "LOCKUSER > 0 GROUP BY LOCKUSER HAVING COUNT(*) > 1"))
                found << QStringLiteral("box %1: %2").arg(box).arg(row.value(0).toInt());
        }
        return found;
    }

    // The member table a lock system's client holds against the box's own table.
    QString tableMismatch(int box) const {
        QMap<int, int> shown;
        for (const LockMember &m : record(box)->connection->api()->memberList())
            shown.insert(m.id, m.active ? m.lockUser : -1);
        QMap<int, int> stored;
        for (const QVariantList &row :
             m_locks.query(box, "SELECT ID, ACTIVE, LOCKUSER FROM MEMBERS"))
            stored.insert(row.value(0).toInt(), row.value(1).toInt() ? row.value(2).toInt() : -1);
        if (shown == stored)
            return QString();
        return QStringLiteral("box %1: %2 rows shown, %3 stored")
            .arg(box)
            .arg(shown.size())
            .arg(stored.size());
    }

    bool clearFaultsAndSettle() {
        if (!m_locks.clearFault())
            return false;
        return QTest::qWaitFor(
                   [&] {
                       return std::all_of(m_window->connections.cbegin(),
                                          m_window->connections.cend(), [](auto *r) {
                                              return r->connection->status()->ready() &&
                                                     !r->connection->api()->isBusy();
                                          });
                   },
                   Online) &&
               repoll(m_window.get());
    }

    // One step of a random sequence: a command on a random lock system, a poll, a staff load or
    // a new fault on a box.
    void randomStep(QRandomGenerator &random) {
        lwStudioMainForm *w = m_window.get();
        const int box = random.bounded(Boxes);
        theLwConnection *target = record(box);
        const QList<lwTreeWidgetItem *> users = lockUserRows(target);
        lwTreeWidgetItem *user =
            users.isEmpty() ? nullptr : users.at(random.bounded(int(users.size())));
        // The row may be gone after the step (a rebuild while a message was open).
        const int lockUserId = user ? user->member().id : 0;
        switch (random.bounded(11)) {
        case 0:
            if (user) {
                select(w, user);
                w->contextDoKF();
            }
            break;
        case 1:
            if (user) {
                select(w, user);
                w->contextDoKFAll();
            }
            break;
        case 2:
            if (user) {
                select(w, user);
                w->contextDeleteLw();
            }
            break;
        case 3:
        case 4:
            if (lwTreeWidgetItem *staff = staffRow(random)) {
                const auto entries = MemberDistribution::menuEntries(*w->fleet, w->rows, staff);
                int index = 1; // "an alle Schlösser verteilen"
                for (int i = 2; i < entries.size() && random.bounded(2) == 0; ++i) {
                    if (entries.at(i).target == target)
                        index = i;
                }
                MemberDistribution::choose(*w->fleet, *w->operations, w->rows, staff, entries,
                                           index);
            }
            break;
        case 5:
            select(w, GuiDriver::rowOf(target));
            w->contextUnify();
            break;
        case 6:
            w->unifyAll();
            break;
        case 7:
            select(w, GuiDriver::rowOf(target));
            w->contextReload();
            break;
        case 8:
            if (!w->staffBranch->isLoading())
                w->buildStaffTree(m_directory.host());
            break;
        case 9:
            target->connection->invalidateMembers();
            target->connection->status()->changed = true;
            break;
        case 10: {
            static const char *const modes[] = {"slow", "no-reply", "drop", "none"};
            static const int commands[] = {4, 8, 14, -1};
            const QString mode = QString::fromLatin1(modes[random.bounded(4)]);
            m_locks.setFault(mode,
                             mode == QLatin1String("slow")
                                 ? QString::number(100 + random.bounded(1400))
                                 : QString(),
                             commands[random.bounded(4)], box);
            break;
        }
        }
        // Now and then an operation started directly on the fleet, as a caller without a window
        // does, alongside the window's commands.
        if (random.bounded(3) == 0)
            startOperation(random, target, lockUserId);
    }

    // Starts a release, a unify or a reconnect on `target` directly on the window's runner;
    // its questions are answered yes and its messages are not shown.
    void startOperation(QRandomGenerator &random, theLwConnection *target, int lockUserId) {
        OperationRunner &runner = *m_window->operations;
        switch (random.bounded(3)) {
        case 0:
            if (const LockMember member = target->connection->memberById(lockUserId);
                lockUserId != 0 && member.id == lockUserId)
                runner.start(new ReleaseOperation(target, member, &m_yes));
            break;
        case 1:
            runner.start(new UnifyOperation(target));
            break;
        case 2:
            runner.start(new ReconnectOperation(target));
            break;
        }
    }

private slots:
    void initTestCase() {
        LwTest::isolateSettings();
        QVERIFY2(m_directory.start(), qPrintable(m_directory.errorString()));
        LockboxSim::Options options;
        options.transport = LockboxSim::Https;
        options.boxes = Boxes;
        options.arguments = {"--members", "25", "--page-size", "10"};
        QVERIFY2(m_locks.start(options), qPrintable(m_locks.errorString()));
        for (int box = 0; box < Boxes; ++box)
            m_adminIds.insert(m_locks
                                  .value(box, QStringLiteral("SELECT ID FROM MEMBERS WHERE "
                                                             "PERSNUMBER = %1")
                                                  .arg(LockboxSim::AdminId))
                                  .toInt());
        QStringList hosts;
        for (int box = 0; box < Boxes; ++box)
            hosts << pinnedHost(m_locks, box);
        storeHosts(hosts);
        Configurations::instance().setOrvalisHost(m_directory.host());
        m_window = GuiDriver::openWindow(LockboxSim::AdminId, LockboxSim::adminPassword());
        QVERIFY(m_window);
        QVERIFY2(waitSettled(m_window.get(), {}), qPrintable(describe(m_window.get())));
        QVERIFY(m_window->staffBranch->staffRootItem);
    }

    void init() {
        Wait::resetQuitting();
        Utils::setTimeScale(0.1);
        lwMessageBox::clearAnswers();
        QVERIFY(clearFaultsAndSettle());
    }

    void cleanup() {
        lwMessageBox::clearAnswers();
        Utils::setTimeScale(1.0);
    }

    // "Löschen" confirmed after a poll rebuilt the lock system while the question was open:
    // the lock user is found again and deactivated.
    void deletionAfterRebuild() {
        lwStudioMainForm *w = m_window.get();
        const QList<lwTreeWidgetItem *> users = lockUserRows(record(1));
        QVERIFY(!users.isEmpty());
        const int id = users.first()->member().id;
        select(w, users.first());
        ModalAnswer<lwMessageBox> answer([&](lwMessageBox *box) {
            repoll(w); // deletes and rebuilds every lock user row
            box->done(1);
        });
        w->contextDeleteLw();
        QVERIFY(GuiDriver::commandsDone(w));
        QCOMPARE(answer.opened(), 1);
        QCOMPARE(
            m_locks.value(1, QStringLiteral("SELECT ACTIVE FROM MEMBERS WHERE ID = %1").arg(id))
                .toInt(),
            0);
    }

    // "an alle Schlösser verteilen" goes on with the staff member it started with while a new
    // staff load deletes the staff rows under it.
    void staffReloadDuringDistribution() {
        lwStudioMainForm *w = m_window.get();
        QRandomGenerator random(7);
        lwTreeWidgetItem *staff = staffRow(random);
        QVERIFY(staff);
        const qint64 persNumber = staff->member().persNumber;
        const QString lastName = staff->member().lastName;
        QVERIFY(m_locks.setFault("slow", "400", 8));
        for (int i = 0; i < 10; ++i)
            lwMessageBox::setNextAnswer(1);
        QTimer::singleShot(200, w, [&] { w->buildStaffTree(m_directory.host()); });
        MemberDistribution::choose(*w->fleet, *w->operations, w->rows, staff,
                                   MemberDistribution::menuEntries(*w->fleet, w->rows, staff), 1);
        QVERIFY(GuiDriver::commandsDone(w));
        for (int box = 0; box < Boxes; ++box) {
            QCOMPARE(m_locks
                         .value(box, QStringLiteral("SELECT LASTNAME FROM MEMBERS WHERE "
                                                    "PERSNUMBER = %1 AND ACTIVE = 1")
                                         .arg(persNumber))
                         .toString(),
                     lastName);
        }
        QVERIFY(duplicateLockUsers().isEmpty());
    }

    // A second command on a lock while a release waits on it is refused with the busy message;
    // the release gets its own answer.
    void commandOnBusyLock() {
        lwStudioMainForm *w = m_window.get();
        const QList<lwTreeWidgetItem *> users = lockUserRows(record(0));
        QVERIFY(!users.isEmpty());
        QVERIFY(m_locks.setFault("slow", "1500", 4));
        const int commands = m_locks.value(0, "SELECT COUNT(*) FROM COMMANDS").toInt();
        lwMessageBox::setNextAnswer(1); // the release question
        lwMessageBox::setNextAnswer(1); // the busy message
        lwMessageBox::setNextAnswer(1); // the release's result
        // "Änderungen übernehmen" from the context menu of the same lock system (still selected
        // through its lock user row; the greyed lock row itself cannot be selected).
        QTimer::singleShot(400, w, [&] { w->contextUnify(); });
        select(w, users.first());
        w->contextDoKF();
        QVERIFY(GuiDriver::commandsDone(w));
        const QList<lwMessageBox::Answered> answered = lwMessageBox::takeAnswered();
        QCOMPARE(answered.size(), 3);
        QCOMPARE(answered.at(1).message, LockBusy::busyText());
        QCOMPARE(answered.at(2).message, QString::fromUtf8(releasedText));
        QCOMPARE(m_locks.value(0, "SELECT COUNT(*) FROM COMMANDS").toInt(), commands);
    }

    void randomSequences_data() {
        QTest::addColumn<quint32>("seed");
        // scripts/interleave passes new seeds for longer runs. The large ones once left a system
        // offline after its box was back (a check that found a command's slot busy forced a
        // reconnect into the silent box, whose chain then waited out a watchdog that had kept
        // the time base of the client's start).
        QList<quint32> seeds{11u, 23u, 37u, 41u, 3457534966u, 2249872355u, 210689187u, 726000380u};
        if (qEnvironmentVariableIsSet("LW_INTERLEAVE_SEEDS")) {
            seeds.clear();
            for (const QString &seed :
                 qEnvironmentVariable("LW_INTERLEAVE_SEEDS").split(QLatin1Char(',')))
                seeds << seed.trimmed().toUInt();
        }
        for (quint32 seed : std::as_const(seeds))
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void randomSequences() {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        for (int i = 0; i < 400; ++i)
            lwMessageBox::setNextAnswer(1);
        const int confirmedBefore = releasesConfirmed();
        constexpr int steps = 14;
        int done = 0;
        QElapsedTimer wall;
        wall.start();
        const qint64 cpuAt = threadCpuMs();
        // Each step starts at a random time, also while earlier ones still wait on a lock.
        for (int i = 0; i < steps; ++i) {
            const quint32 stepSeed = random.generate();
            QTimer::singleShot(random.bounded(2500), m_window.get(), [this, stepSeed, &done] {
                QRandomGenerator stepRandom(stepSeed);
                randomStep(stepRandom);
                ++done;
            });
        }
        QVERIFY(QTest::qWaitFor([&] { return done == steps; }, 180000));
        QVERIFY(GuiDriver::commandsDone(m_window));
        const qint64 cpuMs = threadCpuMs() - cpuAt;
        const qint64 wallMs = wall.elapsed();

        int reported = 0;
        for (const lwMessageBox::Answered &a : lwMessageBox::takeAnswered())
            reported += a.message == QString::fromUtf8(releasedText);
        QVERIFY2(reported <= releasesConfirmed() - confirmedBefore,
                 "a release was reported that no box confirmed");
        QVERIFY2(duplicateLockUsers().isEmpty(), qPrintable(duplicateLockUsers().join(", ")));
        // Waiting costs no CPU time: the GUI thread worked (rows, dialogs), it did not spin.
        QVERIFY2(cpuMs * 2 <= wallMs,
                 qPrintable(QStringLiteral("%1 ms CPU in %2 ms").arg(cpuMs).arg(wallMs)));
        QVERIFY2(clearFaultsAndSettle(), qPrintable(describe(m_window.get())));
        for (int box = 0; box < Boxes; ++box)
            QVERIFY2(tableMismatch(box).isEmpty(), qPrintable(tableMismatch(box)));
    }

    // "Beenden" while a release waits on a silent box: every wait ends at once, no message
    // follows, the window is hidden, and it goes away without waiting for the box.
    void quitDuringRelease() {
        lwStudioMainForm *w = m_window.get();
        const QList<lwTreeWidgetItem *> users = lockUserRows(record(0));
        QVERIFY(!users.isEmpty());
        QVERIFY(m_locks.setFault("slow", "40000", 4));
        Utils::setTimeScale(1.0);
        lwMessageBox::setNextAnswer(1); // the release question; nothing else may be asked
        select(w, users.first());
        qint64 wallMs = 0, cpuMs = 0;
        QTimer::singleShot(0, qApp, [&] {
            QTimer::singleShot(300, w, [w] { w->closeProgram(); });
            QElapsedTimer wall;
            wall.start();
            const qint64 cpuAt = threadCpuMs();
            w->contextDoKF();
            QVERIFY(GuiDriver::commandsDone(w));
            cpuMs = threadCpuMs() - cpuAt;
            wallMs = wall.elapsed();
            QCoreApplication::exit(0);
        });
        QCoreApplication::exec();
        QVERIFY(Wait::quitting());
        QVERIFY(!w->isVisible());
        QCOMPARE(lwMessageBox::takeAnswered().size(), 1);
        QVERIFY2(wallMs < 2000, qPrintable(QString::number(wallMs)));
        QVERIFY2(cpuMs * 10 <= wallMs,
                 qPrintable(QStringLiteral("%1 ms CPU in %2 ms").arg(cpuMs).arg(wallMs)));
        QElapsedTimer teardown;
        teardown.start();
        m_window.reset();
        QVERIFY2(teardown.elapsed() < 2000, qPrintable(QString::number(teardown.elapsed())));
    }
};

QTEST_MAIN(TestInterleave)
#include "tst_interleave.moc"
