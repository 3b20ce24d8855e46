// Fleet health without a window: the counts per category, since when each system is in its
// state, and the notices (once per change, collected, never for a system that was not online
// since start-up, a changed certificate with its fingerprint).
#include "api/LwConstants.h"
#include "locks/FleetHealth.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Drives FleetHealth through observe() calls with fixed times and checks what it derives from
// them: the counts per category and their text, the collected notices read through a signal spy,
// and the "since" texts. Each test builds its own FleetHealth, so no state carries over between
// them.
const QDateTime t0 = QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0));

// One observation: system key, ready, state, certificate presented.
struct Step {
    QString key;
    bool ready;
    int state;
    QByteArray certificate;
};

} // namespace

// Needed so that QList<Step> can serve as a column type in notices_data().
Q_DECLARE_METATYPE(QList<Step>)

class TestFleetHealth : public QObject {
    Q_OBJECT

private slots:
    void counts() {
        FleetHealth health;
        QSignalSpy changed(&health, &FleetHealth::countsChanged);
        health.observe("a", "A", FleetHealth::categoryOf(true, LW_STATE_OK), {}, t0);
        health.observe("b", "B", FleetHealth::categoryOf(false, LW_STATE_ERROR), {}, t0);
        health.observe("c", "C", FleetHealth::categoryOf(false, LW_STATE_DUAL_CONTROL), {}, t0);
        health.observe("d", "D", FleetHealth::categoryOf(false, LW_STATE_CERT_UNTRUSTED), {}, t0);
        health.observe("e", "E", FleetHealth::categoryOf(false, LW_STATE_WRONG_LOGIN), {}, t0);
        // The fields are total, online, offline, refused login and untrusted certificate: dual
        // control and wrong login both land in the fourth field, and the untrusted certificate in
        // the fifth.
        FleetHealth::Counts expected{5, 1, 1, 2, 1};
        QCOMPARE(health.counts(), expected);
        // Each new system counts as one change, so five observations emit five signals.
        QCOMPARE(changed.size(), 5);
        // The same state again changes nothing.
        health.observe("a", "A", FleetHealth::Online, {}, t0.addSecs(5));
        QCOMPARE(changed.size(), 5);
        health.observe("a", "A", FleetHealth::Offline, {}, t0.addSecs(10));
        health.remove("d");
        // After "a" goes offline and "d" is removed: 4 systems, "a" and "b" offline, "c" and "e"
        // refused, and no untrusted certificate left.
        expected = {4, 0, 2, 2, 0};
        QCOMPARE(health.counts(), expected);
        QCOMPARE(health.keysIn(FleetHealth::Offline).size(), 2);
        QCOMPARE(FleetHealth::countsText(health.counts()),
                 QString::fromUtf8("4 Schlösser · 0 online · 2 offline · 2 Anmeldung abgelehnt"));
        // The last two fields are left out at zero, while "0 offline" is still shown.
        QCOMPARE(FleetHealth::countsText({3, 3, 0, 0, 0}),
                 QString::fromUtf8("3 Schlösser · 3 online · 0 offline"));
    }

    void notices_data() {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("notices");
        // The notice shows these 64 characters as given, in 16 groups of four.
        const QByteArray newCert = QByteArray("ab12cd34").repeated(8);
        QTest::newRow("never online: nothing")
            << QList<Step>{{"a", false, LW_STATE_ERROR, {}}, {"a", false, LW_STATE_OK, {}}}
            << QStringList();
        QTest::newRow("online, then offline: one notice")
            << QList<Step>{{"a", true, 0, {}},
                           {"a", false, LW_STATE_ERROR, {}},
                           {"a", false, LW_STATE_ERROR, {}}}
            << QStringList{"Schloss offline: A"};
        // "c" reports an OK state but is not ready, so it too counts as offline; the three drops
        // become one notice.
        QTest::newRow("three drop out together: one notice")
            << QList<Step>{{"a", true, 0, {}},
                           {"b", true, 0, {}},
                           {"c", true, 0, {}},
                           {"a", false, LW_STATE_ERROR, {}},
                           {"b", false, LW_STATE_WRONG_LOGIN, {}},
                           {"c", false, LW_STATE_OK, {}}}
            << QStringList{QString::fromUtf8("3 Schlösser offline: A, B, C")};
        QTest::newRow("changed certificate: with its fingerprint, not as offline")
            << QList<Step>{{"a", true, 0, {}}, {"a", false, LW_STATE_CERT_UNTRUSTED, newCert}}
            << QStringList{"A: anderes Zertifikat (SHA-256 ab12 cd34 ab12 cd34 ab12 cd34 ab12 "
                           "cd34 ab12 cd34 ab12 cd34 ab12 cd34 ab12 cd34)"};
        // An untrusted certificate at first contact is no change from online, so it gives no
        // notice.
        QTest::newRow("untrusted from the start: nothing")
            << QList<Step>{{"a", false, LW_STATE_CERT_UNTRUSTED, newCert}} << QStringList();
    }
    void notices() {
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, notices);
        FleetHealth health;
        QSignalSpy spy(&health, &FleetHealth::notice);
        QDateTime now = t0;
        for (const Step &step : steps) {
            // One second per step keeps each observation at a distinct time.
            now = now.addSecs(1);
            // The display name is the upper-case key, which is why the expected notices say "A",
            // "B" and "C".
            health.observe(step.key, step.key.toUpper(),
                           FleetHealth::categoryOf(step.ready, step.state), step.certificate, now);
        }
        // observe() only queues notices; they are emitted by flushNotices().
        QCOMPARE(spy.size(), 0); // collected, not yet shown
        health.flushNotices();
        QStringList shown;
        for (const QList<QVariant> &args : std::as_const(spy))
            shown << args.at(0).toString();
        QCOMPARE(shown, notices);
        health.flushNotices();
        // A second flush emits nothing more, so each change is reported once.
        QCOMPARE(spy.size(), int(notices.size())); // each change once
    }

    void sinceTexts() {
        FleetHealth health;
        health.observe("a", "A", FleetHealth::Online, {}, t0);
        QCOMPARE(FleetHealth::sinceText(health.since("a"), t0),
                 QStringLiteral("Online seit 09:00:00"));
        // The same state again keeps the "since" time at 09:00:00 but moves the last time reached
        // to 09:01:00, which the offline text shows next.
        health.observe("a", "A", FleetHealth::Online, {}, t0.addSecs(60));
        health.observe("a", "A", FleetHealth::Offline, {}, t0.addSecs(90));
        QCOMPARE(FleetHealth::sinceText(health.since("a"), t0.addSecs(120)),
                 QStringLiteral("Offline seit 09:01:30, zuletzt erreicht 09:01:00"));
        // Another day: with the date.
        QCOMPARE(FleetHealth::sinceText(health.since("a"), t0.addDays(1)),
                 QStringLiteral("Offline seit 13.12.2026 09:01:30, zuletzt erreicht 13.12.2026 "
                                "09:01:00"));
        // A key never observed has no since data, and its text is empty.
        QVERIFY(FleetHealth::sinceText(health.since("unknown"), t0).isEmpty());
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestFleetHealth)
#include "tst_fleethealth.moc"
