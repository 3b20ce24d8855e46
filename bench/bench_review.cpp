// Opening an access review of 2,000 lock systems × 200 lock users (400,000 rows) once the
// fleet is read, with the parts the review window uses (the review session, its table model
// and a table view laid out as the window's, offscreen):
//
// - First rows: from "Beginnen" until the view has painted its first rows. Reference: building
//   the review's rows alone (Review::start), which the first rows wait for.
// - GUI stalls: the longest time the GUI thread's event loop was late (a 10 ms heartbeat)
//   from "Beginnen" until every system's file is written, the first save included.
// - Saving after a decision: one decision on a system of 200 lock users (its file written
//   atomically, the audit entry), median and worst of 40 across the fleet. Reference: the
//   same system's file written once through the store alone.

#include "BenchSupport.h"
#include "TestSupport.h"

#include "review/ReviewSession.h"
#include "review/ReviewTableModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int Systems = 2000;
constexpr int LockUsers = 200;

QList<DesiredStatePlan::System> fleet() {
    QList<DesiredStatePlan::System> systems;
    systems.reserve(Systems);
    // Equal lists of rights are shared, as the console holds them after reading a box.
    const std::array<QList<int>, 3> rights = {QList<int>{2, 3}, QList<int>{10}, QList<int>{}};
    for (int s = 0; s < Systems; ++s) {
        DesiredStatePlan::System system;
        system.hostPort = QStringLiteral("10.%1.%2.1:443").arg(s / 250).arg(s % 250);
        system.server = QStringLiteral("Filiale %1").arg(s);
        system.state = QStringLiteral("online");
        system.loginUser = 4711;
        system.locks = 2;
        QList<LockMember> members;
        members.reserve(LockUsers);
        for (int u = 0; u < LockUsers; ++u) {
            LockMember m;
            m.id = u + 1;
            m.lockUser = u + 1;
            m.active = 1;
            m.persNumber = 100000 + (qint64(s) * 37 + u * 101) % 20000;
            m.lastName = QStringLiteral("Name%1").arg(u % 50);
            m.firstName = QStringLiteral("Vorname");
            m.rights = rights;
            members.append(m);
        }
        system.members = members;
        systems.append(system);
    }
    return systems;
}

constexpr qint64 LimitMs = 600000;

// Paints of the view's viewport that showed rows.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QTableView &view) : m_view(view) {
        view.viewport()->installEventFilter(this);
    }
    bool rowsPainted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && m_view.model()->rowCount() > 0)
            rowsPainted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView &m_view;
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    LwTest::isolateSettings();
    QTemporaryDir dir;
    const QList<DesiredStatePlan::System> systems = fleet();

    // Reference: the rows alone.
    const double startMs = Bench::bestCpuMs(
        [&] { Review::start(QStringLiteral("ref"), systems, 4711, QStringLiteral("bench"), {}); },
        3);

    ReviewSession session{ReviewStore(dir.path())};
    ReviewTableModel model;
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
    view.resize(1100, 600);
    view.show();
    PaintWatch paints(view);
    QObject::connect(&session, &ReviewSession::ready, &model,
                     [&] { model.setReview(session.review()); });
    bool saved = false;
    QObject::connect(&session.saver(), &ReviewSaver::saved, &model, [&saved] { saved = true; });
    Bench::runUntil([] { return false; }, 200); // the window is shown and idle

    Bench::Heartbeat heartbeat;
    heartbeat.start();
    QElapsedTimer clock;
    clock.start();
    session.begin(systems, 4711, QStringLiteral("bench"));
    if (!Bench::runUntil([&] { return paints.rowsPainted; }, LimitMs)) {
        std::fprintf(stderr, "no rows were painted\n");
        return 1;
    }
    const double firstRowsMs = Bench::msSince(clock);
    if (!Bench::runUntil([&] { return saved; }, LimitMs)) {
        std::fprintf(stderr, "the review was not saved\n");
        return 1;
    }
    const double savedMs = Bench::msSince(clock);
    heartbeat.stop();
    std::fprintf(stderr,
                 "rows %d, first rows painted after %.0f ms, every file written after "
                 "%.0f ms, worst stall %.0f ms at %.0f ms\n",
                 model.rowCount(), firstRowsMs, savedMs, heartbeat.worstLateMs(),
                 heartbeat.worstAtMs());

    // Decisions across the fleet, each saved at once.
    std::vector<double> decisions;
    for (int i = 0; i < 40; ++i) {
        const Review::RowRef ref{(i * 97) % Systems, (i * 31) % LockUsers};
        QElapsedTimer one;
        one.start();
        session.decide({ref}, ReviewRow::Confirm, {}, QStringLiteral("geprüft"));
        decisions.push_back(Bench::msSince(one));
    }
    const ReviewStore store(dir.path() + QStringLiteral("/ref"));
    QElapsedTimer reference;
    reference.start();
    store.saveSystem(*session.review(), 1);
    const double referenceMs = Bench::msSince(reference);
    const double median = Bench::quantile(decisions, 0.5);
    const double worst = Bench::quantile(decisions, 1.0);

    Bench::row(QStringLiteral("access review of 2,000 systems × 200 lock users: first rows "
                              "painted after \"Beginnen\""),
               Bench::ms(firstRowsMs), Bench::ms(startMs) + QStringLiteral(" the rows alone"),
               Bench::ratio(startMs > 0 ? firstRowsMs / startMs : 0), QStringLiteral("≤ 1 s"),
               firstRowsMs <= 1000);
    Bench::row(QStringLiteral("access review of 400,000 rows: longest GUI stall until every "
                              "file is written"),
               Bench::ms(heartbeat.worstLateMs()),
               Bench::ms(savedMs) + QStringLiteral(" until written"), QString(),
               QStringLiteral("≤ 100 ms"), heartbeat.worstLateMs() <= 100);
    Bench::row(QStringLiteral("access review of 400,000 rows: saving after a decision, median "
                              "(worst)"),
               Bench::ms(median) + QStringLiteral(" (") + Bench::ms(worst) + QLatin1Char(')'),
               Bench::ms(referenceMs) + QStringLiteral(" the system's file alone"),
               Bench::ratio(referenceMs > 0 ? median / referenceMs : 0), QStringLiteral("≤ 20 ms"),
               worst <= 20);
    return 0;
}
