// Lock commands as operations, without a window: each runs off the test's thread against
// stand-in boxes on loopback and ends with a result per lock system. What a question's answer
// does, a system removed or a lock user gone while the question was open, a busy system,
// cancel and quit, a box that answers late or never, and the results of the commands that act
// on the whole fleet.
#include "LockboxSim.h"
#include "TestSupport.h"
#include "api/LwTcpApi.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "ops/DeactivationOperation.h"
#include "ops/DistributionOperation.h"
#include "ops/FixedAnswers.h"
#include "ops/OperationRunner.h"
#include "ops/OperationTexts.h"
#include "ops/PasswordChangeOperation.h"
#include "ops/ReleaseOperation.h"
#include "ops/RightsOperation.h"
#include "ops/UnifyOperation.h"
#include "settings/Configurations.h"
#include "util/Utils.h"
#include "util/Wait.h"

#include <QtTest>

#include <functional>

namespace {

constexpr int Boxes = 3;
constexpr int OnlineMs = 60000;
// A lock user with the remote release right (10), seeded on every box.
constexpr int ReleaseId = 40;
constexpr qint64 ReleasePersNumber = 9001;

// Answers with a function of the test's, on the thread that started the operation.
class CallbackAnswers : public OperationQuestions {
public:
    explicit CallbackAnswers(std::function<bool(const OperationMessage &)> answer)
        : m_answer(std::move(answer)) {}
    bool ask(const OperationMessage &question) override {
        ++asked;
        return m_answer(question);
    }
    int asked = 0;

private:
    std::function<bool(const OperationMessage &)> m_answer;
};

LockMember releaseMember() {
    LockMember member;
    member.id = ReleaseId;
    member.lockUser = ReleaseId;
    member.persNumber = ReleasePersNumber;
    member.lastName = QStringLiteral("Fernau");
    member.firstName = QStringLiteral("Frida");
    member.active = true;
    return member;
}

} // namespace

class TestOperations : public QObject {
    Q_OBJECT

private:
    LockboxSim m_sim;
    std::unique_ptr<LockFleet> m_fleet;
    std::unique_ptr<OperationRunner> m_runner;

    theLwConnection *system(int i) const { return m_fleet->systems().at(i); }

    int releases(int box) const {
        return m_sim.value(box, QStringLiteral("SELECT COUNT(*) FROM RELEASES")).toInt();
    }

    // Boxes 0..count-1 in the fleet; box `refused` (if any) refuses the login. Every system's
    // chain has ended and its members are read.
    bool openFleet(int count, int refused = -1) {
        if (refused >= 0 && !m_sim.setFault("login-rc", "1", 11, refused))
            return false;
        m_fleet = std::make_unique<LockFleet>();
        m_runner = std::make_unique<OperationRunner>(*m_fleet);
        m_fleet->login().userNumber = LockboxSim::AdminId;
        m_fleet->login().password = LockboxSim::adminPassword();
        for (int box = 0; box < count; ++box)
            m_fleet->add(QStringLiteral("127.0.0.1:%1").arg(m_sim.tlsPort(box)));
        const bool settled = QTest::qWaitFor(
            [&] {
                for (int box = 0; box < count; ++box) {
                    const LwLockStatus *status = system(box)->connection->status();
                    if (box == refused ? status->state() == LW_STATE_OK : !status->ready())
                        return false;
                }
                return true;
            },
            OnlineMs);
        for (int box = 0; box < count; ++box) {
            if (box != refused)
                system(box)->connection->reloadMembers();
        }
        return settled;
    }

    // Runs `operation` to its end and returns its results.
    QList<OperationResult> run(LockOperation *operation) {
        QList<OperationResult> results;
        // The connection ends with this call.
        QObject context;
        connect(operation, &LockOperation::systemFinished, &context,
                [&results](const OperationResult &result) { results.append(result); });
        m_runner->start(operation);
        if (!QTest::qWaitFor([&] { return m_runner->running() == 0; }, 120000))
            qWarning("the operation did not end");
        return results;
    }

private slots:
    void initTestCase() {
        LwTest::isolateSettings();
        LockboxSim::Options options;
        options.transport = LockboxSim::Https;
        options.boxes = Boxes;
        options.arguments = {QStringLiteral("--members"), QStringLiteral("12")};
        QVERIFY2(m_sim.start(options), qPrintable(m_sim.errorString()));
        for (int box = 0; box < Boxes; ++box)
            Configurations::instance().setTrustedCertificate(
                QStringLiteral("127.0.0.1"), m_sim.tlsPort(box),
                LockboxSim::certificateSha256().toHex());
    }

    void init() {
        Wait::resetQuitting();
        Utils::setTimeScale(1.0);
        QVERIFY(m_sim.clearFault());
        for (int box = 0; box < Boxes; ++box) {
            QVERIFY(m_sim.exec(
                box, QStringLiteral("DELETE FROM MEMBERS WHERE ID >= %1").arg(ReleaseId)));
            QVERIFY(m_sim.exec(
                box, QStringLiteral("DELETE FROM RIGHTS WHERE MEMBERS_ID >= %1").arg(ReleaseId)));
            QVERIFY(m_sim.exec(
                box, QStringLiteral("INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, "
                                    "ONEOPEN, ACTIVE, PERSNUMBER, LOCKUSER) VALUES (%1, "
                                    "'Fernau', 'Frida', '', 0, 1, %2, %1)")
                         .arg(ReleaseId)
                         .arg(ReleasePersNumber)));
            QVERIFY(m_sim.exec(
                box, QStringLiteral("INSERT INTO RIGHTS (MEMBERS_ID, RIGHTID) VALUES (%1, 10)")
                         .arg(ReleaseId)));
            QVERIFY(m_sim.exec(box, QStringLiteral("UPDATE MEMBERS SET PASSWORD = '%1' WHERE "
                                                   "ID = 1")
                                        .arg(LockboxSim::adminPassword())));
        }
    }

    void cleanup() {
        Wait::beginQuit(); // a test that failed midway leaves nothing waiting
        m_runner.reset();
        m_fleet.reset();
        Wait::resetQuitting();
        Utils::setTimeScale(1.0);
    }

    // The release of one lock user: what the question's answer and the box's rc make of it.
    void releaseOne_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("released");
        QTest::addColumn<QString>("notice");
        QTest::newRow("confirmed") << true << QString() << int(OperationResult::Done) << 0 << 1
                                   << "Der Mitarbeiter wurde erfolgreich freigeschaltet";
        QTest::newRow("declined") << false << QString() << int(OperationResult::Declined)
                                  << int(LW_RC_ABANDONED) << 0 << QString();
        QTest::newRow("lock in use") << true << "in-use" << int(OperationResult::Failed) << 130 << 1
                                     << ReleaseOperation::failureText(130);
    }
    void releaseOne() {
        QFETCH(bool, answer);
        QFETCH(QString, fault);
        QFETCH(int, outcome);
        QFETCH(int, code);
        QFETCH(int, released);
        QFETCH(QString, notice);
        QVERIFY(openFleet(1));
        if (!fault.isEmpty())
            QVERIFY(m_sim.setFault(fault, {}, 4, 0));
        const int before = releases(0);
        FixedAnswers answers(answer);
        const QList<OperationResult> results =
            run(new ReleaseOperation(system(0), releaseMember(), &answers));
        QCOMPARE(answers.asked().size(), 1);
        QCOMPARE(answers.asked().at(0).header, QStringLiteral("Fernau, Frida"));
        QCOMPARE(answers.asked().at(0).text,
                 QStringLiteral("Soll der Schlossbenutzer fuer das Schloss '%1' einmalig "
                                "freigeschaltet werden?")
                     .arg(system(0)->connection->status()->serverName()));
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).system, system(0));
        QCOMPARE(int(results.at(0).outcome), outcome);
        QCOMPARE(results.at(0).code, code);
        QCOMPARE(results.at(0).notice.text, notice);
        QCOMPARE(releases(0) - before, released);
    }

    // What the question's open time changes: the system removed, the lock user gone from its
    // table, the operation cancelled. Nothing is sent in any of them, and a removed system's box
    // hears nothing more.
    void changedWhileAsked_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("outcome");
        QTest::newRow("system removed") << "remove" << int(OperationResult::Removed);
        QTest::newRow("lock user gone") << "gone" << int(OperationResult::Gone);
        QTest::newRow("cancelled") << "cancel" << int(OperationResult::Cancelled);
    }
    void changedWhileAsked() {
        QFETCH(QString, change);
        QFETCH(int, outcome);
        QVERIFY(openFleet(1));
        theLwConnection *record = system(0);
        const int before = releases(0);
        LockOperation *operation = nullptr;
        CallbackAnswers answers([&](const OperationMessage &) {
            if (change == "remove") {
                m_fleet->remove(record);
            } else if (change == "gone") {
                m_sim.exec(0, QStringLiteral("DELETE FROM MEMBERS WHERE ID = %1").arg(ReleaseId));
                record->connection->reloadMembers();
            } else {
                operation->cancel();
            }
            return true;
        });
        operation = new ReleaseOperation(record, releaseMember(), &answers);
        const int requests = m_sim.requestCount(0);
        const QList<OperationResult> results = run(operation);
        QCOMPARE(results.size(), 1);
        QCOMPARE(int(results.at(0).outcome), outcome);
        QCOMPARE(releases(0), before);
        if (change == "gone")
            QCOMPARE(results.at(0).notice.text, OperationTexts::goneText());
        if (change == "remove") {
            // Barrier: a call queued on the client's thread after the operation ended runs
            // after anything the operation handed over.
            bool drained = false;
            QMetaObject::invokeMethod(
                record->connection->api(), [&drained] { drained = true; }, Qt::QueuedConnection);
            QTRY_VERIFY(drained);
            QCOMPARE(m_sim.requestCount(0), requests);
        }
    }

    // Another operation holds the system for longer than a release waits: busy, nothing sent.
    void busySystem() {
        QVERIFY(openFleet(1));
        Utils::setTimeScale(0.02);
        const int before = releases(0);
        FixedAnswers answers(true);
        QList<OperationResult> results;
        {
            const LwTcpApi::Operation held(system(0)->connection->api(), 1);
            QVERIFY(held);
            results = run(new ReleaseOperation(system(0), releaseMember(), &answers));
        }
        QCOMPARE(results.size(), 1);
        QCOMPARE(int(results.at(0).outcome), int(OperationResult::Busy));
        QCOMPARE(results.at(0).code, int(LW_RC_BUSY));
        QCOMPARE(results.at(0).notice.text, OperationTexts::busyText());
        QCOMPARE(releases(0), before);
    }

    // A box that answers late is waited for; one that never answers ends the request at its
    // limit with no release reported.
    void lateAndSilentBoxes_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("code");
        QTest::newRow("late") << "slow" << int(OperationResult::Done) << 0;
        QTest::newRow("silent") << "no-reply" << int(OperationResult::Failed)
                                << int(LW_STATE_TIMEOUT);
    }
    void lateAndSilentBoxes() {
        QFETCH(QString, fault);
        QFETCH(int, outcome);
        QFETCH(int, code);
        QVERIFY(openFleet(1));
        Utils::setTimeScale(0.05);
        QVERIFY(m_sim.setFault(fault, fault == "slow" ? "1500" : QString(), 4, 0));
        FixedAnswers answers(true);
        const QList<OperationResult> results =
            run(new ReleaseOperation(system(0), releaseMember(), &answers));
        QCOMPARE(results.size(), 1);
        QCOMPARE(int(results.at(0).outcome), outcome);
        QCOMPARE(results.at(0).code, code);
    }

    // Quitting while a release waits on a silent box ends the operation at once, released
    // nowhere.
    void quitWhileWaiting() {
        QVERIFY(openFleet(1));
        QVERIFY(m_sim.setFault("no-reply", {}, 4, 0));
        FixedAnswers answers(true);
        QList<OperationResult> results;
        auto *operation = new ReleaseOperation(system(0), releaseMember(), &answers);
        QObject context; // the connections end with this test
        connect(operation, &LockOperation::systemFinished, &context,
                [&results](const OperationResult &result) { results.append(result); });
        bool started = false;
        connect(operation, &LockOperation::systemStarted, &context, [&started] { started = true; });
        m_runner->start(operation);
        QTRY_VERIFY(started);
        // The release itself is in flight (its box never answers).
        QTRY_COMPARE(system(0)->connection->api()->pendingRequest(),
                     int(LW_API_HTTP_STATE_SHORT_ADMINSSION));
        Wait::beginQuit();
        QVERIFY(m_runner->shutdown(5000));
        QTRY_COMPARE(results.size(), qsizetype(1));
        QCOMPARE(int(results.at(0).outcome), int(OperationResult::Cancelled));
    }

    // The same person on every system: released where it exists with the right, a message for
    // a system where it does not exist, and nothing for a system that is not online.
    void releaseEverywhere() {
        QVERIFY(openFleet(Boxes, 2));
        QVERIFY(m_sim.exec(1, QStringLiteral("DELETE FROM MEMBERS WHERE ID = %1").arg(ReleaseId)));
        system(1)->connection->reloadMembers();
        const int before[2] = {releases(0), releases(1)};
        FixedAnswers answers(true);
        const QList<OperationResult> results = run(new ReleaseOperation(
            m_fleet->systems(), ReleasePersNumber, QStringLiteral("Fernau, Frida"), &answers));
        QCOMPARE(answers.asked().size(), 1);
        QVERIFY(answers.asked().at(0).text.startsWith(QStringLiteral("Achtung")));
        QCOMPARE(results.size(), 3);
        QCOMPARE(results.at(0).system, system(0));
        QCOMPARE(int(results.at(0).outcome), int(OperationResult::Done));
        QVERIFY(results.at(0).notice.isEmpty()); // across the fleet only failures are told
        QCOMPARE(int(results.at(1).outcome), int(OperationResult::Skipped));
        QCOMPARE(results.at(1).notice.text,
                 QStringLiteral("Auf dem Schloss existiert der Mitarbeiter nicht."));
        QCOMPARE(int(results.at(2).outcome), int(OperationResult::Skipped));
        QVERIFY(results.at(2).notice.isEmpty());
        QCOMPARE(releases(0) - before[0], 1);
        QCOMPARE(releases(1) - before[1], 0);
    }

    // Every lock user of one system who needs a release: the active ones with the right, each
    // with a result of its own under one hold of the slot; a system where nobody has the right
    // gets one result saying so.
    void releaseAllLockUsers() {
        QVERIFY(openFleet(1));
        QVERIFY(m_sim.exec(0, QStringLiteral("DELETE FROM RIGHTS WHERE RIGHTID % 100 = 10 AND "
                                             "MEMBERS_ID <> %1")
                                  .arg(ReleaseId)));
        for (const auto &[id, active] : {std::pair{ReleaseId + 2, 1}, {ReleaseId + 3, 0}}) {
            QVERIFY(m_sim.exec(
                0, QStringLiteral("INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, "
                                  "ACTIVE, PERSNUMBER, LOCKUSER) VALUES (%1, 'Zweit', 'Zora', '', "
                                  "0, %2, %1, %1)")
                       .arg(id)
                       .arg(active)));
            QVERIFY(m_sim.exec(
                0, QStringLiteral("INSERT INTO RIGHTS (MEMBERS_ID, RIGHTID) VALUES (%1, 10)")
                       .arg(id)));
        }
        system(0)->connection->reloadMembers();
        const int before = releases(0);
        FixedAnswers answers(true);
        QList<OperationResult> results = run(new ReleaseOperation(system(0), &answers));
        QCOMPARE(answers.asked().size(), 1);
        QVERIFY(answers.asked().at(0).text.startsWith(
            QStringLiteral("Sollen alle Schlossbenutzer mit Fernfreigabe-Recht")));
        QCOMPARE(results.size(), 2);
        QSet<int> released;
        for (const OperationResult &result : std::as_const(results)) {
            QCOMPARE(int(result.outcome), int(OperationResult::Done));
            QCOMPARE(result.code, 0);
            QVERIFY(result.notice.isEmpty());
            released.insert(result.data);
        }
        QCOMPARE(released, (QSet<int>{ReleaseId, ReleaseId + 2}));
        QCOMPARE(releases(0) - before, 2);
        QCOMPARE(m_sim
                     .value(0, QStringLiteral("SELECT COUNT(*) FROM RELEASES WHERE LOCKUSER = %1")
                                   .arg(ReleaseId + 3))
                     .toInt(),
                 0);

        QVERIFY(m_sim.exec(0, QStringLiteral("DELETE FROM RIGHTS WHERE RIGHTID % 100 = 10")));
        system(0)->connection->reloadMembers();
        results = run(new ReleaseOperation(system(0), &answers));
        QCOMPARE(results.size(), 1);
        QCOMPARE(int(results.at(0).outcome), int(OperationResult::Skipped));
        QCOMPARE(
            results.at(0).notice.text,
            QStringLiteral("Auf dem Schloss hat kein Schlossbenutzer das Fernfreigabe-Recht."));
        QCOMPARE(releases(0) - before, 2);
    }

    // "Änderungen übernehmen" on every system: a system another command holds is reported
    // busy and gets nothing; the others answer and are read anew.
    void unifyAllReportsABusySystem() {
        QVERIFY(openFleet(Boxes));
        QList<OperationResult> results;
        {
            const LwTcpApi::Operation held(system(1)->connection->api(), 1);
            QVERIFY(held);
            results = run(new UnifyOperation(m_fleet->systems()));
        }
        QCOMPARE(results.size(), 3);
        QHash<const theLwConnection *, OperationResult> bySystem;
        for (const OperationResult &result : results)
            bySystem.insert(result.system, result);
        QCOMPARE(int(bySystem.value(system(1)).outcome), int(OperationResult::Busy));
        QCOMPARE(bySystem.value(system(1)).code, int(LW_RC_BUSY));
        QVERIFY(!bySystem.value(system(1)).membersChanged);
        for (int box : {0, 2}) {
            QCOMPARE(int(bySystem.value(system(box)).outcome), int(OperationResult::Done));
            QCOMPARE(bySystem.value(system(box)).code, 0);
            QVERIFY(bySystem.value(system(box)).membersChanged);
        }
        const auto commands = [&](int box) {
            return m_sim.value(box, QStringLiteral("SELECT COUNT(*) FROM COMMANDS WHERE DVCMD = 2"))
                .toInt();
        };
        QVERIFY(commands(0) > 0);
        QCOMPARE(commands(1), 0);
    }

    // The password change: a result per system from its box's answer; a system that is not
    // online is skipped.
    void passwordChangeResults() {
        QVERIFY(openFleet(Boxes, 2));
        Utils::setTimeScale(0.1);
        QVERIFY(m_sim.setFault("no-reply", {}, 13, 1));
        const QString newPassword = QStringLiteral("Neu&Wort+7");
        const QList<OperationResult> results = run(new PasswordChangeOperation(
            m_fleet->systems(), LockboxSim::AdminId, newPassword, nullptr));
        QHash<const theLwConnection *, OperationResult> bySystem;
        for (const OperationResult &result : results)
            bySystem.insert(result.system, result);
        QCOMPARE(results.size(), 3);
        QCOMPARE(int(bySystem.value(system(0)).outcome), int(OperationResult::Done));
        QCOMPARE(int(bySystem.value(system(1)).outcome), int(OperationResult::Failed));
        QCOMPARE(bySystem.value(system(1)).code, int(LW_RC_NO_ANSWER));
        QCOMPARE(int(bySystem.value(system(2)).outcome), int(OperationResult::Skipped));
        QCOMPARE(
            m_sim.value(0, QStringLiteral("SELECT PASSWORD FROM MEMBERS WHERE ID = 1")).toString(),
            newPassword);
        QCOMPARE(QString(system(0)->connection->status()->login().password), newPassword);
    }

    // A staff member onto two systems: added with each lock's next free lock user number and
    // the template's rights; a second time the overwrite question is asked per system, and a
    // "no" leaves each as it is.
    void distribution() {
        QVERIFY(openFleet(2));
        LockMember staff;
        staff.id = ReleaseId + 1;
        staff.persNumber = 9100;
        staff.lastName = QStringLiteral("Neumann");
        staff.firstName = QStringLiteral("Nina");
        staff.active = true;
        StdRights rights;
        rights.rights[0] = {2, 3};
        FixedAnswers yes(true);
        const QList<theLwConnection *> targets{system(0), system(1)};
        QList<OperationResult> results =
            run(new DistributionOperation(targets, staff, rights, true, &yes));
        QCOMPARE(yes.asked().size(), 1);
        QCOMPARE(yes.asked().at(0).text,
                 QStringLiteral("Neumann, Nina (9100) an alle Schlösser übertragen?"));
        QCOMPARE(results.size(), 2);
        for (int box = 0; box < 2; ++box) {
            QCOMPARE(int(results.at(box).outcome), int(OperationResult::Done));
            QVERIFY(results.at(box).membersChanged);
            QCOMPARE(m_sim
                         .value(box, QStringLiteral("SELECT LOCKUSER FROM MEMBERS WHERE ID = %1")
                                         .arg(staff.id))
                         .toInt(),
                     results.at(box).data);
            system(box)->connection->reloadMembers();
        }
        FixedAnswers no(false);
        results = run(new DistributionOperation(targets, staff, rights, false, &no));
        QCOMPARE(no.asked().size(), 2);
        QVERIFY(no.asked().at(0).text.contains(QStringLiteral("Daten überschreiben?")));
        for (const OperationResult &result : results)
            QCOMPARE(int(result.outcome), int(OperationResult::Declined));
    }

    // A rights template applied to a lock user on its system: afterwards its rights are the
    // template's; a lock user gone from the table meanwhile gets nothing.
    void rightsApplied() {
        QVERIFY(openFleet(1));
        const auto rightsOnBox = [&] {
            return m_sim
                .value(0, QStringLiteral("SELECT GROUP_CONCAT(RIGHTID) FROM (SELECT RIGHTID FROM "
                                         "RIGHTS WHERE MEMBERS_ID = %1 ORDER BY RIGHTID)")
                              .arg(ReleaseId))
                .toString();
        };
        StdRights rights;
        rights.rights[0] = {2, 3};
        QList<OperationResult> results =
            run(new RightsOperation(system(0), releaseMember(), rights));
        QCOMPARE(results.size(), 1);
        QCOMPARE(int(results.at(0).outcome), int(OperationResult::Done));
        QCOMPARE(results.at(0).code, 0);
        QVERIFY(results.at(0).membersChanged);
        QCOMPARE(rightsOnBox(), QStringLiteral("2,3"));

        QVERIFY(m_sim.exec(0, QStringLiteral("DELETE FROM MEMBERS WHERE ID = %1").arg(ReleaseId)));
        system(0)->connection->reloadMembers();
        rights.rights[0] = {5};
        results = run(new RightsOperation(system(0), releaseMember(), rights));
        QCOMPARE(results.size(), 1);
        QCOMPARE(int(results.at(0).outcome), int(OperationResult::Gone));
        QCOMPARE(rightsOnBox(), QStringLiteral("2,3"));
    }

    // Deleting a lock user: deactivated in the database, with the controller step's rc.
    void deactivation() {
        QVERIFY(openFleet(1));
        FixedAnswers answers(true);
        const QList<OperationResult> results =
            run(new DeactivationOperation(system(0), releaseMember(), &answers));
        QCOMPARE(results.size(), 1);
        QCOMPARE(int(results.at(0).outcome), int(OperationResult::Done));
        QCOMPARE(results.at(0).code, 0);
        QCOMPARE(results.at(0).data, 0);
        QVERIFY(results.at(0).membersChanged);
        QCOMPARE(
            m_sim
                .value(0, QStringLiteral("SELECT ACTIVE FROM MEMBERS WHERE ID = %1").arg(ReleaseId))
                .toInt(),
            0);
    }
};

QTEST_MAIN(TestOperations)
#include "tst_operations.moc"
