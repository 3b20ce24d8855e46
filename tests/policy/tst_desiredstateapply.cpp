// Applying a plan against a stand-in box: every planned change is written with the console's
// statements, a person or lock user that changed on the box after the plan was made is skipped
// and reported, never overwritten, and a box whose member table cannot be read gets nothing.
#include "LockboxSim.h"
#include "TestSupport.h"
#include "locks/LockFleet.h"
#include "ops/FleetReader.h"
#include "ops/OperationRunner.h"
#include "policy/DesiredStateApply.h"
#include "policy/DesiredStatePlan.h"
#include "policy/DesiredStateReader.h"
#include "settings/Configurations.h"
#include "util/Wait.h"

#include <QtTest>

namespace {

struct Applied {
    OperationResult system;
    QList<DesiredStateApply::ChangeResult> changes;
};

} // namespace

class TestDesiredStateApply : public QObject {
    Q_OBJECT

private:
    LockboxSim m_sim;

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_sim.tlsPort()); }

    QVariant column(qint64 persNumber, const char *name) {
        return m_sim.value(0, QStringLiteral("SELECT %1 FROM MEMBERS WHERE PERSNUMBER=%2")
                                  .arg(QLatin1String(name))
                                  .arg(persNumber));
    }

    // The plan of `rows` (after the header) for the box as it is now.
    QList<DesiredStatePlan::SystemPlan> planOf(FleetReader &reader, const QByteArray &rows) {
        const DesiredStateReader::Result file = DesiredStateReader::read(
            QByteArray("Personalnummer;Nachname;Vorname;Titel;Schlösser;Rechte;Gültig ab;"
                       "Gültig bis\n") +
                rows,
            {host()}, {});
        if (!file.ok())
            qWarning("%s", qPrintable(file.error));
        DesiredStatePlan::System system;
        system.hostPort = host();
        system.state = QStringLiteral("online");
        system.members = reader.allSnapshots().value(0).members;
        system.loginUser = LockboxSim::AdminId;
        return DesiredStatePlan::compute(file.rows, {system}, {}, QDate::currentDate());
    }

    Applied apply(FleetReader &reader, const QList<DesiredStatePlan::PlannedChange> &changes) {
        Applied applied;
        OperationRunner runner(reader.fleet());
        auto *operation =
            new DesiredStateApply(reader.fleet().systems().first(), changes, StdRights());
        QObject::connect(operation, &LockOperation::systemFinished, &runner,
                         [&applied](const OperationResult &r) { applied.system = r; });
        QObject::connect(
            operation, &DesiredStateApply::changeDone, &runner,
            [&applied](const DesiredStateApply::ChangeResult &r) { applied.changes.append(r); });
        runner.start(operation);
        Wait::forSignal(&runner, &OperationRunner::idle, QDeadlineTimer(60000),
                        [&runner] { return runner.running() == 0; });
        return applied;
    }

private slots:
    void initTestCase() {
        LwTest::isolateSettings();
        LockboxSim::Options options;
        options.transport = LockboxSim::Https;
        QVERIFY2(m_sim.start(options), qPrintable(m_sim.errorString()));
        Configurations::instance().setTrustedCertificate(
            QStringLiteral("127.0.0.1"), m_sim.tlsPort(), LockboxSim::certificateSha256().toHex());
    }

    void changedSincePlanIsSkipped() {
        FleetReader reader({host()}, LockboxSim::AdminId, LockboxSim::adminPassword(), 1);
        QVERIFY(reader.read(QDeadlineTimer(20000)));
        const qint64 renamed = LockboxSim::NoRightId;
        // Everybody of the box but the one renamed and one new person: every other lock user
        // is to be deactivated.
        const QList<DesiredStatePlan::SystemPlan> plan =
            planOf(reader, QStringLiteral("%1;Geplant;X;;%2;1:2;;\n"
                                          "777001;Neu;Nina;;%2;1:3;;\n"
                                          "777002;Auch;Neu;;%2;;;\n")
                               .arg(renamed)
                               .arg(host())
                               .toUtf8());
        QCOMPARE(plan.size(), 1);
        QList<DesiredStatePlan::PlannedChange> chosen;
        for (const DesiredStatePlan::PlannedChange &change : plan[0].changes) {
            if (change.action != DesiredStatePlan::Deactivate &&
                change.action != DesiredStatePlan::Exempt)
                chosen.append(change);
        }
        QCOMPARE(chosen.size(), 3);
        // Meanwhile, on the box: the lock user to be changed got another name, and the second
        // new person was added by someone else.
        QVERIFY(m_sim.exec(0, QStringLiteral("UPDATE MEMBERS SET LASTNAME='Anders' WHERE "
                                             "PERSNUMBER=%1")
                                  .arg(renamed)));
        QVERIFY(m_sim.exec(0, "INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, "
                              "ACTIVE, PERSNUMBER, LOCKUSER) VALUES (90002, 'Auch', 'Neu', '', "
                              "0, 1, 777002, 250)"));

        const Applied applied = apply(reader, chosen);
        QCOMPARE(applied.changes.size(), 3);
        QHash<qint64, DesiredStateApply::ChangeOutcome> outcomes;
        for (const DesiredStateApply::ChangeResult &r : applied.changes)
            outcomes.insert(chosen[r.index].persNumber, r.outcome);
        QCOMPARE(outcomes.value(renamed), DesiredStateApply::ChangedSincePlan);
        QCOMPARE(outcomes.value(777001), DesiredStateApply::Applied);
        QCOMPARE(outcomes.value(777002), DesiredStateApply::ChangedSincePlan);
        // Nothing was overwritten; the one that was as planned is there.
        QCOMPARE(column(renamed, "LASTNAME").toString(), QStringLiteral("Anders"));
        QCOMPARE(m_sim.value(0, "SELECT COUNT(*) FROM MEMBERS WHERE PERSNUMBER=777002").toInt(), 1);
        QCOMPARE(column(777001, "ACTIVE").toInt(), 1);
        QVERIFY(applied.system.membersChanged);
        QCOMPARE(applied.system.code, LW_RC_ABANDONED); // not every change was carried out
    }

    void unreadableTableSendsNothing() {
        FleetReader reader({host()}, LockboxSim::AdminId, LockboxSim::adminPassword(), 1);
        QVERIFY(reader.read(QDeadlineTimer(20000)));
        const QList<DesiredStatePlan::SystemPlan> plan =
            planOf(reader, QStringLiteral("777101;Neu;Nora;;%1;1:2;;\n").arg(host()).toUtf8());
        QList<DesiredStatePlan::PlannedChange> adds;
        for (const DesiredStatePlan::PlannedChange &change : plan[0].changes) {
            if (change.action == DesiredStatePlan::Add)
                adds.append(change);
        }
        QCOMPARE(adds.size(), 1);
        // The controller's list of lock users cannot be read: the table read under the slot is
        // not complete, and nothing is checked against it or written.
        QVERIFY(m_sim.setFault(QStringLiteral("no-rc"), {}, 14));
        const Applied applied = apply(reader, adds);
        QVERIFY(m_sim.clearFault());
        QCOMPARE(applied.changes.size(), 1);
        QCOMPARE(applied.changes[0].outcome, DesiredStateApply::NotSent);
        QCOMPARE(applied.system.outcome, OperationResult::Failed);
        QCOMPARE(m_sim.value(0, "SELECT COUNT(*) FROM MEMBERS WHERE PERSNUMBER=777101").toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDesiredStateApply)
#include "tst_desiredstateapply.moc"
