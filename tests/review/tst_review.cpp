// An access review's state: decisions and what may not be decided, resume from the saved
// files, lock users that change on their box between start and finish, the revocation plan
// against what was decided, the schedule of reviews due, and a damaged review file.
#include "review/Review.h"
#include "review/ReviewSaver.h"
#include "review/ReviewSchedule.h"
#include "review/ReviewStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fixed UTC start time. The resume test expects it back unchanged from the saved files, and each
// decision time in this file is this value or an offset from it.
const QDateTime startTime(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC);

// Builds a lock user whose first name is always "Anna". Rights index i holds the rights on lock
// i+1, and the default is three empty lists, so a member given no rights holds none.
LockMember member(int id, qint64 persNumber, int lockUser, const QString &lastName,
                  std::array<QList<int>, 3> rights = {}, int active = 1) {
    LockMember m;
    m.id = id;
    m.persNumber = persNumber;
    m.lockUser = lockUser;
    m.lastName = lastName;
    m.firstName = QStringLiteral("Anna");
    m.active = active;
    m.rights = rights;
    return m;
}

// The server name is the host part in upper case, so "a:443" becomes "A". A system given no member
// list counts as offline, meaning it was not read. Every system has two locks, and the default
// login user 4711 is the member the console logs in as.
DesiredStatePlan::System system(const QString &hostPort, std::optional<QList<LockMember>> members,
                                qint64 loginUser = 4711) {
    DesiredStatePlan::System s;
    s.hostPort = hostPort;
    s.server = hostPort.section(QLatin1Char(':'), 0, 0).toUpper();
    s.state = members ? QStringLiteral("online") : QStringLiteral("offline");
    s.members = std::move(members);
    s.loginUser = loginUser;
    s.locks = 2;
    return s;
}

// Two systems: A with the console's own login (4711), two staff and an inactive one; B with
// one person on both locks; C offline.
QList<DesiredStatePlan::System> fleet() {
    // The brace form sets leading locks only: Berg's {{{2, 3}, {10}}} means rights 2 and 3 on lock
    // 1 and right 10 on lock 2. B's Berg holds 1:2, 2:2 and 2:10.
    return {system(QStringLiteral("a:443"),
                   QList<LockMember>{member(1, 4711, 1, QStringLiteral("Konsole"), {{{1, 2}}}),
                                     member(2, 100, 2, QStringLiteral("Berg"), {{{2, 3}, {10}}}),
                                     member(3, 200, 3, QStringLiteral("Feld"), {{{2}}}),
                                     member(4, 300, 4, QStringLiteral("Alt"), {{{2}}}, 0)}),
            system(QStringLiteral("b:8443"),
                   QList<LockMember>{member(7, 100, 5, QStringLiteral("Berg"), {{{2}, {2, 10}}})}),
            system(QStringLiteral("c:443"), std::nullopt)};
}

// The reviewer 4711 is the same number as the login user of A. The id "r1" becomes the directory
// name the store tests open as "r1/".
Review started() {
    return Review::start(QStringLiteral("r1"), fleet(), 4711, QStringLiteral("pruefer"), startTime);
}

// Flattens a plan into one string per planned change, "host action memberId text". An unreachable
// system first gets its own "host unreachable" line, so whole plans can be compared as string
// lists.
QStringList planText(const QList<DesiredStatePlan::SystemPlan> &plan) {
    QStringList out;
    for (const DesiredStatePlan::SystemPlan &s : plan) {
        if (!s.reachable)
            out << s.hostPort + QStringLiteral(" unreachable");
        for (const DesiredStatePlan::PlannedChange &c : s.changes)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(s.hostPort, DesiredStatePlan::actionKey(c.action))
                       .arg(c.memberId)
                       .arg(DesiredStatePlan::changeText(c));
    }
    return out;
}

} // namespace

class TestReview : public QObject {
    Q_OBJECT

private slots:
    // Total 4 is A's three active rows, plus B's one, plus none from offline C. Berg's rights on
    // lock 1 (2 and 3) come out as "Code, Chipkarte", with the numbers in brackets.
    void startListsActiveLockUsersOfTheSystemsRead() {
        const Review review = started();
        QCOMPARE(review.systems().size(), 3);
        QCOMPARE(review.system(0).rows.size(), 3); // the inactive one is not under review
        QCOMPARE(review.system(1).rows.size(), 1);
        QVERIFY(review.system(0).read && !review.system(2).read);
        QVERIFY(review.system(2).rows.isEmpty());
        const Review::Counts c = review.counts();
        QCOMPARE(c.total, 4);
        QCOMPARE(c.decided, 0);
        QCOMPARE(Review::rightsText(review.system(0).rows[1].member, 1),
                 QStringLiteral("Code, Chipkarte (2 3)"));
    }

    // "revoked" holds space-separated lock:right pairs. "refused" is a piece of the expected
    // refusal text, and empty means the decision must be taken.
    void decisionsAndRefusals_data() {
        QTest::addColumn<int>("system");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("decision");
        QTest::addColumn<QString>("revoked"); // "lock:right …"
        QTest::addColumn<QString>("refused"); // part of the reason; empty: taken
        QTest::newRow("confirm") << 0 << 1 << int(ReviewRow::Confirm) << ""
                                 << "";
        QTest::newRow("revoke") << 0 << 1 << int(ReviewRow::Revoke) << ""
                                << "";
        QTest::newRow("revoke one right") << 0 << 1 << int(ReviewRow::RevokeRights) << "1:3"
                                          << "";
        // Row 0 of A is personnel number 4711, the console's own login. It may be confirmed but
        // not revoked.
        QTest::newRow("revoke the console's own login") << 0 << 0 << int(ReviewRow::Revoke) << ""
                                                        << "meldet sich die Konsole an";
        QTest::newRow("confirm the console's own login") << 0 << 0 << int(ReviewRow::Confirm) << ""
                                                         << "";
        // Feld holds only right 2 on lock 1, so naming 2:10 names a right he does not have.
        QTest::newRow("a right not held") << 0 << 2 << int(ReviewRow::RevokeRights) << "2:10"
                                          << "nicht";
        // These three pairs are every right B's Berg holds. The expected reason points to taking
        // away his access instead.
        QTest::newRow("every right held")
            << 1 << 0 << int(ReviewRow::RevokeRights) << "1:2 2:2 2:10"
            << "Zugang zu entziehen";
        QTest::newRow("no right named") << 1 << 0 << int(ReviewRow::RevokeRights) << ""
                                        << "kein Recht";
        // System B has a single row, so row 5 does not exist.
        QTest::newRow("no such row") << 1 << 5 << int(ReviewRow::Confirm) << ""
                                     << "nicht";
    }
    // refusal() and decide() must agree: decide returns false exactly when refusal gives a reason.
    // A refused decision leaves the decided count at 0.
    void decisionsAndRefusals() {
        QFETCH(int, system);
        QFETCH(int, row);
        QFETCH(int, decision);
        QFETCH(QString, revoked);
        QFETCH(QString, refused);
        Review review = started();
        std::array<QList<int>, 3> rights{};
        // "1:3" becomes rights[0] = {3}, turning the lock number 1 into array index 0.
        for (const QString &pair : revoked.split(' ', Qt::SkipEmptyParts))
            rights[size_t(pair.section(':', 0, 0).toInt() - 1)].append(
                pair.section(':', 1).toInt());
        const Review::RowRef ref{system, row};
        const QString reason = review.refusal(ref, ReviewRow::Decision(decision), rights);
        QVERIFY2(refused.isEmpty() ? reason.isEmpty() : reason.contains(refused),
                 qPrintable(reason));
        const bool taken = review.decide(ref, ReviewRow::Decision(decision), rights,
                                         QStringLiteral("weil"), startTime.addSecs(60));
        QCOMPARE(taken, refused.isEmpty());
        QCOMPARE(review.counts().decided, taken ? 1 : 0);
        if (taken) {
            QCOMPARE(int(review.row(ref).decision), decision);
            QCOMPARE(review.row(ref).comment, QStringLiteral("weil"));
            QCOMPARE(review.row(ref).decidedAt, startTime.addSecs(60));
            // For Confirm and Revoke, the stored revoked set must come back as an empty pair
            // string.
            QCOMPARE(Review::rightsPairs(review.row(ref).revoked),
                     decision == ReviewRow::RevokeRights ? revoked : QString());
        }
    }

    // The full review is saved before any decision. After that, only the two decided systems are
    // written again, and loadOpen must still bring back the header, every system and both
    // decisions.
    void resumeFromTheSavedFiles() {
        QTemporaryDir dir;
        ReviewStore store(dir.path());
        Review review = started();
        QVERIFY(store.save(review));
        // The quote and semicolon in the comment check that free text survives the file format
        // unchanged.
        review.decide({0, 1}, ReviewRow::RevokeRights, {{{3}}}, QStringLiteral("\"Kürzung\"; ok"),
                      startTime.addSecs(5));
        review.decide({1, 0}, ReviewRow::Revoke, {}, QString(), startTime.addSecs(6));
        // Only the decided systems are written again, as the window does after a decision.
        QVERIFY(store.saveSystem(review, 0));
        QVERIFY(store.saveSystem(review, 1));

        // loadOpen finds the single review in the directory that has not been finished.
        const ReviewStore::Loaded loaded = store.loadOpen();
        QVERIFY2(loaded.review && loaded.error.isEmpty(), qPrintable(loaded.error));
        const Review &back = *loaded.review;
        QCOMPARE(back.id(), QStringLiteral("r1"));
        QCOMPARE(back.reviewer(), 4711);
        QCOMPARE(back.osUser(), QStringLiteral("pruefer"));
        QCOMPARE(back.started(), startTime);
        QCOMPARE(back.systems().size(), 3);
        QVERIFY(!back.system(2).read);
        QCOMPARE(back.counts().decided, 2);
        const ReviewRow &row = back.row({0, 1});
        QCOMPARE(row.decision, ReviewRow::RevokeRights);
        QCOMPARE(Review::rightsPairs(row.revoked), QStringLiteral("1:3"));
        QCOMPARE(row.comment, QStringLiteral("\"Kürzung\"; ok"));
        QCOMPARE(row.member.lastName, QStringLiteral("Berg"));
        // The member keeps the rights read at the start. A decision records what to revoke without
        // editing the member.
        QCOMPARE(Review::rightsPairs(row.member.rights), QStringLiteral("1:2 1:3 2:10"));
        QCOMPARE(back.row({1, 0}).decision, ReviewRow::Revoke);
        QCOMPARE(back.row({1, 0}).decidedAt, startTime.addSecs(6));

        // A finished review is no longer the open one, and counts for the schedule.
        Review done = back;
        // With these two confirmations, all four rows under review have a decision before finish
        // is called.
        done.decide({0, 0}, ReviewRow::Confirm, {}, {}, startTime);
        done.decide({0, 2}, ReviewRow::Confirm, {}, {}, startTime);
        // The second argument is stored as the trail hash and read back by id at the end of this
        // test.
        done.finish(startTime.addDays(1), "abc123");
        QVERIFY(store.saveHeader(done));
        // Only the header is written again after finishing, and that is enough to stop loadOpen
        // returning the review.
        QVERIFY(!store.loadOpen().review);
        const QList<ReviewStore::FinishedReview> finished = store.finishedReviews();
        QCOMPARE(finished.size(), 1);
        // Offline C, which was never read, is not listed among the reviewed systems.
        QCOMPARE(finished.first().systems, (QStringList{"a:443", "b:8443"}));
        QCOMPARE(store.read(QStringLiteral("r1")).review->trailHash(), QByteArray("abc123"));
    }

    // After saveAll, the header is written and the three system files wait in the queue.
    // saveSystem writes a decided system at once and takes it off that queue, 3 down to 2. The
    // saved signal is awaited for up to five seconds for the rest.
    void theSaverWritesInSlicesAndADecisionAtOnce() {
        QTemporaryDir dir;
        ReviewSaver saver{ReviewStore(dir.path())};
        Review review = started();
        // The saver is given the address of the review, so decisions made later are what it
        // writes.
        saver.setReview(&review);
        saver.saveAll();
        QCOMPARE(saver.pending(), 3); // only the header so far
        review.decide({1, 0}, ReviewRow::Confirm, {}, {}, startTime);
        QVERIFY(saver.saveSystem(1));
        QCOMPARE(saver.pending(), 2);
        QSignalSpy saved(&saver, &ReviewSaver::saved);
        QVERIFY(saved.wait(5000));
        QCOMPARE(saver.pending(), 0);
        // A second store on the same directory proves the decision reached the disk, not just the
        // saver's state.
        const ReviewStore::Loaded back = ReviewStore(dir.path()).loadOpen();
        QVERIFY2(back.review, qPrintable(back.error));
        QCOMPARE(back.review->row({1, 0}).decision, ReviewRow::Confirm);
    }

    // Each row is one way Berg, row 1 of system A, can differ on the box from what was read at the
    // start.
    void aLockUserChangedOnTheBoxNeedsANewDecision_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("rights") << "rights";
        QTest::newRow("last name") << "name";
        QTest::newRow("title") << "title";
        QTest::newRow("deactivated") << "inactive";
        QTest::newRow("deleted") << "deleted";
    }
    // Berg is confirmed with the comment "ok" and Feld is revoked. After the refresh, only Berg's
    // row is returned: its decision goes back to Open, its comment stays and it is marked changed.
    // Feld's decision is unaffected.
    void aLockUserChangedOnTheBoxNeedsANewDecision() {
        QFETCH(QString, change);
        Review review = started();
        QVERIFY(review.decide({0, 1}, ReviewRow::Confirm, {}, QStringLiteral("ok"), startTime));
        QVERIFY(review.decide({0, 2}, ReviewRow::Revoke, {}, {}, startTime));
        // A fresh copy of A's start list, so index 1 is Berg and index 2 is Feld, in the same
        // order as the first rows of A.
        QList<LockMember> now = *fleet()[0].members;
        LockMember &berg = now[1];
        if (change == "rights")
            berg.rights[1] = {10, 9};
        else if (change == "name")
            berg.lastName = QStringLiteral("Bergmann");
        else if (change == "title")
            berg.title = QStringLiteral("Dr.");
        else if (change == "inactive")
            berg.active = 0;
        else
            now.removeAt(1);
        // A right outside 1–99 and the controller list flag are no change a reviewer sees.
        now[2].rights[2] = {0};
        // Feld gets right 0 on lock 3 and the controller list flag. The test expects neither to
        // mark his row.
        now[2].inControllerList = true;
        const QList<Review::RowRef> touched = review.refresh(0, now);
        QCOMPARE(touched, (QList<Review::RowRef>{{0, 1}}));
        const ReviewRow &row = review.row({0, 1});
        QVERIFY(row.changedSinceStart);
        QCOMPARE(row.decision, ReviewRow::Open);
        QCOMPARE(review.row({0, 2}).decision, ReviewRow::Revoke);
        QCOMPARE(review.row({0, 1}).comment, QStringLiteral("ok"));
        QCOMPARE(review.counts().changed, 1);
        // A deleted member keeps his row, now shown as inactive, rather than the row disappearing.
        QCOMPARE(row.member.active, change == "inactive" || change == "deleted" ? 0 : 1);
        // The same table again changes nothing more.
        QVERIFY(review.refresh(0, now).isEmpty());
    }

    // A box that now holds exactly what was decided gives no touched rows. Here that means Berg
    // keeps only 1:2 after revoking 1:3 and 2:10, and Feld is inactive after a Revoke.
    void aRevocationCarriedOutIsNoChange() {
        Review review = started();
        QVERIFY(review.decide({0, 1}, ReviewRow::RevokeRights, {{{3}, {10}}}, {}, startTime));
        QVERIFY(review.decide({0, 2}, ReviewRow::Revoke, {}, {}, startTime));
        QList<LockMember> now = *fleet()[0].members;
        // Sets lock 1 to {2} and leaves locks 2 and 3 empty.
        now[1].rights = {{{2}}};
        now[2].active = 0;
        QVERIFY(review.refresh(0, now).isEmpty());
        QCOMPARE(review.counts().decided, 2);
        // Only part of the rights taken away is a change someone else made.
        now[1].rights = {{{2}, {10}}};
        // Right 10 is still on lock 2, so the revocation was only partly carried out and the row
        // counts as changed.
        QCOMPARE(review.refresh(0, now), (QList<Review::RowRef>{{0, 1}}));
    }

    // A member new on B is added as row {1, 1} and marked. Reading C for the first time adds its
    // two rows unmarked and sets it read. Total 7 is 3 + 2 + 2.
    void aLockUserThatJoinsIsAddedMarked() {
        Review review = started();
        QList<LockMember> now = *fleet()[1].members;
        now << member(8, 900, 6, QStringLiteral("Neu"), {{{2}}});
        QCOMPARE(review.refresh(1, now), (QList<Review::RowRef>{{1, 1}}));
        QVERIFY(review.row({1, 1}).changedSinceStart);
        // A system that could not be read at the start gets its rows unmarked when it is.
        QCOMPARE(review.refresh(2, now).size(), 2);
        QVERIFY(review.system(2).read);
        QVERIFY(!review.row({2, 0}).changedSinceStart);
        QCOMPARE(review.counts().total, 7);
    }

    // Confirmed rows produce no change. Berg's partial revocation becomes a "change" entry and
    // Feld's revoke a "deactivate". Both belong to a:443, and the plan lists them in row order.
    void revocationPlanIsWhatWasDecided() {
        Review review = started();
        QVERIFY(review.decide({0, 1}, ReviewRow::RevokeRights, {{{3}, {10}}}, {}, startTime));
        QVERIFY(review.decide({0, 2}, ReviewRow::Revoke, {}, {}, startTime));
        QVERIFY(review.decide({0, 0}, ReviewRow::Confirm, {}, {}, startTime));
        QVERIFY(review.decide({1, 0}, ReviewRow::Confirm, {}, {}, startTime));
        QList<DesiredStatePlan::System> now = fleet();
        // Rights outside what the file can name stay as they are.
        (*now[0].members)[1].rights[0].append(0);
        const QList<DesiredStatePlan::SystemPlan> plan = review.revocationPlan(now);
        QCOMPARE(planText(plan),
                 (QStringList{"a:443 change 2 Rechte Schloss 1: 2 3 → 2; Rechte Schloss 2: 10 → ",
                              "a:443 deactivate 3 "}));
        // The first change is Berg, member id 2. The target keeps {2, 0} on lock 1, empties lock
        // 2, and points to the member as found on the box.
        const DesiredStatePlan::PlannedChange &change = plan[0].changes[0];
        QCOMPARE(change.target.rights[0], (QList<int>{2, 0}));
        QVERIFY(change.target.rights[1].isEmpty());
        QCOMPARE(change.current->id, 2);
        QCOMPARE(plan[0].changes[1].target.active, 0);

        // Once the boxes hold it, nothing is left to revoke.
        (*now[0].members)[1].rights = {{{2}}};
        (*now[0].members)[2].active = 0;
        QVERIFY(review.revocationPlan(now).isEmpty());
        // A system with a revocation that is not reachable is listed so.
        QVERIFY(review.decide({1, 0}, ReviewRow::Revoke, {}, {}, startTime));
        // An empty member list makes B unreachable. Its line carries no changes, and a:443 is
        // absent because its boxes already match.
        now[1].members.reset();
        QCOMPARE(planText(review.revocationPlan(now)), QStringList{"b:8443 unreachable"});
    }

    void resultsFindTheirRows() {
        Review review = started();
        // The lookup uses the member id (7), not the lock user (5) or the personnel number (100).
        // An unknown id or host gives system -1.
        const Review::RowRef ref = review.rowOf(QStringLiteral("b:8443"), 7);
        QCOMPARE(ref, (Review::RowRef{1, 0}));
        review.setResult(ref, QStringLiteral("übernommen"));
        QCOMPARE(review.row(ref).result, QStringLiteral("übernommen"));
        QCOMPARE(review.rowOf(QStringLiteral("b:8443"), 99).system, -1);
        QCOMPARE(review.rowOf(QStringLiteral("x:1"), 7).system, -1);
    }

    // An invalid lastReview means no finished review exists. dueSince is the last review date plus
    // the months. For example, 14 June plus 6 months is 14 December, and 31 August plus 6 months
    // is expected as 28 February.
    void schedule_data() {
        QTest::addColumn<QDate>("lastReview"); // invalid: never
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("due");
        QTest::addColumn<QDate>("since");
        const QDate last(2026, 6, 14);
        QTest::newRow("never reviewed") << QDate() << 6 << QDate(2026, 12, 14) << true << QDate();
        QTest::newRow("the day before") << last << 6 << QDate(2026, 12, 13) << false << QDate();
        QTest::newRow("on the day")
            << last << 6 << QDate(2026, 12, 14) << true << QDate(2026, 12, 14);
        QTest::newRow("long since")
            << last << 6 << QDate(2027, 3, 1) << true << QDate(2026, 12, 14);
        QTest::newRow("yearly, half a year on")
            << last << 12 << QDate(2026, 12, 14) << false << QDate();
        QTest::newRow("end of month")
            << QDate(2026, 8, 31) << 6 << QDate(2027, 2, 28) << true << QDate(2027, 2, 28);
    }
    // Three finished reviews are given, but only "r" may count as a:443's last review: "old" is
    // older and "other" covers only b:443.
    void schedule() {
        QFETCH(QDate, lastReview);
        QFETCH(int, months);
        QFETCH(QDate, today);
        QFETCH(bool, due);
        QFETCH(QDate, since);
        QList<ReviewStore::FinishedReview> reviews;
        if (lastReview.isValid()) {
            // An older review of the same system, and a newer one of another, change nothing.
            reviews << ReviewStore::FinishedReview{"old",
                                                   lastReview.addYears(-1).startOfDay(),
                                                   {"a:443"}}
                    << ReviewStore::FinishedReview{"r",
                                                   lastReview.startOfDay().addSecs(3600),
                                                   {"a:443", "b:443"}}
                    << ReviewStore::FinishedReview{"other", today.startOfDay(), {"b:443"}};
        }
        // The arguments are the hosts to check, the finished reviews, today and the interval in
        // months. One entry is expected for each host that is due.
        const QList<ReviewSchedule::Due> found =
            ReviewSchedule::due({"a:443"}, reviews, today, months);
        QCOMPARE(found.size(), due ? 1 : 0);
        if (due) {
            QCOMPARE(found.first().dueSince, since);
            // "r" finished an hour after midnight, yet its date is what comes back as lastReview.
            QCOMPARE(found.first().lastReview, lastReview);
            QVERIFY(ReviewSchedule::notice(found).startsWith("Berechtigungsprüfung fällig"));
        } else {
            QVERIFY(ReviewSchedule::notice(found).isEmpty());
        }
    }

    void aSystemNotSavedYetIsReadAgain() {
        // The first save writes system by system: a crash in between leaves some unwritten.
        QTemporaryDir dir;
        ReviewStore store(dir.path());
        Review review = started();
        QVERIFY(store.save(review));
        // System files are named by index from 0 inside the review's directory, so this removes
        // B's file.
        QVERIFY(QFile::remove(dir.filePath("r1/system-1.json")));
        ReviewStore::Loaded loaded = store.loadOpen();
        QVERIFY2(loaded.review, qPrintable(loaded.error));
        QVERIFY(!loaded.review->system(1).read);
        QVERIFY(loaded.review->system(1).rows.isEmpty());
        QCOMPARE(loaded.review->system(0).rows.size(), 3);
        // Its rows come from the next read, not marked as changed.
        const QList<Review::RowRef> rows = loaded.review->refresh(fleet());
        QCOMPARE(rows, (QList<Review::RowRef>{{1, 0}}));
        QVERIFY(!loaded.review->row({1, 0}).changedSinceStart);
    }

    // "file" lies in the review's directory. "content" is written over it, and an empty value
    // means the file is deleted. "said" is a piece of the expected error.
    void aDamagedReviewFileIsToldAndKept_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("said");
        QTest::newRow("cut short") << "system-0.json" << QByteArray("{\"host\":\"a:443\",\"ro")
                                   << "system-0.json ist beschädigt";
        // The file at index 1 names host a:443, but that index belongs to b:8443.
        QTest::newRow("rows of another system")
            << "system-1.json" << QByteArray(R"({"host":"a:443","read":true,"rows":[]})")
            << "gehört nicht zu b:8443";
        QTest::newRow("a bad decision")
            << "system-1.json"
            << QByteArray(R"({"host":"b:8443","read":true,"rows":[{"id":7,"persNumber":100,)"
                          R"("lockUser":5,"active":true,"rights":"1:2","decision":"vielleicht"}]})")
            << "Zeile 1 ist ungültig";
        // Right 200 lies outside the range 1–99.
        QTest::newRow("a bad right")
            << "system-1.json"
            << QByteArray(R"({"host":"b:8443","read":true,"rows":[{"id":7,"persNumber":100,)"
                          R"("lockUser":5,"active":true,"rights":"1:200","decision":"open"}]})")
            << "Zeile 1 ist ungültig";
        QTest::newRow("header of another format")
            << "review.json" << QByteArray(R"({"format":9,"id":"r1"})") << "unbekanntes Format";
        QTest::newRow("missing header") << "review.json" << QByteArray() << "review.json";
    }
    // A failed load must return no review, report the cause, and move the whole review directory
    // to loaded.copy unchanged. A second loadOpen then finds neither a review nor an error.
    void aDamagedReviewFileIsToldAndKept() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, said);
        QTemporaryDir dir;
        ReviewStore store(dir.path());
        QVERIFY(store.save(started()));
        const QString path = dir.filePath(QStringLiteral("r1/") + file);
        if (content.isEmpty()) {
            QVERIFY(QFile::remove(path));
        } else {
            QFile damaged(path);
            QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The QFile is destroyed at the end of this block, which closes the file and flushes
            // the bytes before loadOpen reads it.
            damaged.write(content);
        }
        const ReviewStore::Loaded loaded = store.loadOpen();
        QVERIFY(!loaded.review);
        QVERIFY2(loaded.error.contains(said), qPrintable(loaded.error));
        // The damaged review is kept aside as it was, and no longer in the way.
        QVERIFY(!loaded.copy.isEmpty());
        QVERIFY(!QDir(dir.filePath("r1")).exists());
        QFile kept(loaded.copy + QLatin1Char('/') + file);
        // A deleted file has no kept content to compare.
        if (!content.isEmpty()) {
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), content);
        }
        QVERIFY(!store.loadOpen().review);
        QVERIFY(store.loadOpen().error.isEmpty());
    }
};

// Runs the tests with a QCoreApplication and no GUI. Its event loop is what lets QSignalSpy::wait
// receive the saver's signal.
QTEST_GUILESS_MAIN(TestReview)
#include "tst_review.moc"
