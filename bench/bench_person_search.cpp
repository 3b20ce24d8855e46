// Person search across a fleet: 2,000 lock systems × 200 lock users (400,000 rows) in the real
// main window offscreen, its rows filled from poll results as a poll fills them (no network;
// the poll timer is stopped, so the systems keep these rows).
//
// - Keystroke: the time on the GUI thread from a changed search text until the rows are
//   shown or hidden, and until the tree has also laid them out and painted, over several typed
//   names (every prefix is a keystroke, then the field is cleared): median and worst.
//   Reference: the plain scan of the same index sections for the same texts, without a tree.
// - Access overview of one person over the whole fleet (no request), against one plain scan of
//   every member comparing the personnel number.
// - Fleet access report as CSV (streamed rows, file), against a plain write of the same bytes
//   through the same QSaveFile; the table form of the same report (for HTML and PDF) as well.

#include "BenchSupport.h"
#include "GuiDriver.h"
#include "TestSupport.h"

#include "export/CsvTableWriter.h"
#include "export/ExportFileWriter.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "search/AccessOverview.h"
#include "search/FleetAccessReport.h"
#include "search/PersonIndex.h"
#include "ui/LockTreeBuilder.h"
#include "ui/PersonSearchView.h"
#include "ui/SearchDock.h"

#include <QApplication>
#include <QLineEdit>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <random>

namespace {

constexpr int Systems = 2000;
constexpr int Members = 200;

const char *const lastNames[] = {"Müller", "Özdemir",  "Weiß",    "Schröder", "Groß",
                                 "Krüger", "Hoffmann", "Nußbaum", "Yılmaz",   "Dubois",
                                 "Becker", "Wagner",   "Kühn",    "Lehmann",  "Maier-Löhr"};
const char *const firstNames[] = {"Anna",  "Jürgen", "Björn", "Käthe", "Sören", "Özlem",
                                  "Maria", "Lukas",  "René",  "Zoë",   "Ömer",  "Heike"};

QList<LockMember> members(int system, std::mt19937 &rng) {
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    QList<LockMember> list;
    for (int i = 0; i < Members; ++i) {
        LockMember m;
        m.lastName = QString::fromUtf8(lastNames[pick(int(std::size(lastNames)))]);
        m.firstName = QString::fromUtf8(firstNames[pick(int(std::size(firstNames)))]);
        m.id = i + 1;
        m.lockUser = i + 1;
        m.active = pick(10) ? 1 : 0;
        // The same people recur across the fleet: 20,000 personnel numbers for 400,000 rows.
        m.persNumber = 100000 + (system * 37 + i * 101) % 20000;
        // Equal lists of rights are shared, as the console holds them after reading a box.
        static const std::array<QList<int>, 3> rights = {QList<int>{2, 3}, QList<int>{10},
                                                         QList<int>{}};
        m.rights = rights;
        list.append(m);
    }
    return list;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    LwTest::isolateSettings();
    auto window = GuiDriver::openWindow(4711, QStringLiteral("x"));
    if (!window) {
        std::fprintf(stderr, "window did not open\n");
        return 1;
    }
    window->pollTimer->stop();
    QTreeWidget *tree = window->findChild<QTreeWidget *>("mainTree");

    // The fleet: every system's rows built from a poll result, its section indexed.
    std::mt19937 rng(7);
    QList<ExportLockSnapshot> held;
    QList<PersonIndex::Section> sections;
    QElapsedTimer fill;
    fill.start();
    for (int s = 0; s < Systems; ++s) {
        // A port nobody listens on: the connection fails at once and is never polled.
        theLwConnection *record = window->fleet->add(QStringLiteral("127.0.0.1:9"));
        LwStatusValues values;
        values.ready = true;
        values.serverName = QStringLiteral("Tresor %1").arg(s);
        values.login.host = QStringLiteral("10.0.%1.%2").arg(s / 250).arg(s % 250);
        values.login.port = 443;
        values.numberOfLocks = 2;
        const QList<LockMember> list = members(s, rng);
        const LockRowSnapshot snap = LockRowSnapshot::build(values, list);
        LockTreeBuilder::apply(window->rows.rowOf(record), record->connection, snap);
        window->searchView->systemRebuilt(record, snap);
        held.append({values, DvSysConfStruct(), list});
        sections.append(PersonIndex::build(snap));
    }
    const double fillMs = Bench::msSince(fill);
    QElapsedTimer indexing;
    indexing.start();
    while (window->searchView->pendingSections() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    std::fprintf(stderr, "filled %d rows in %.0f ms, indexed %.0f ms later\n", Systems * Members,
                 fillMs, Bench::msSince(indexing));

    QLineEdit *field = window->searchView->dock()->field();
    const QStringList names = {QString::fromUtf8("Özdemir"), QStringLiteral("weiss anna"),
                               QStringLiteral("112233"),     QString::fromUtf8("Müller Zoë"),
                               QStringLiteral("schroder o"), QStringLiteral("101")};
    QStringList typed;
    for (const QString &name : names) {
        for (int n = 1; n <= name.size(); ++n)
            typed << name.left(n);
        typed << QString();
    }
    // A keystroke's own handler does the first slice of the pass; the rest follows in slices
    // with the event loop turning in between. Measured: the handler, the longest slice (the
    // longest the window is unresponsive) and the time until every row is shown or hidden.
    std::vector<double> filter, longest, settled, scan;
    qsizetype sink = 0;
    for (const QString &text : std::as_const(typed)) {
        QElapsedTimer timer;
        timer.start();
        field->setText(text);
        filter.push_back(Bench::msSince(timer));
        double slice = filter.back();
        int slices = 1;
        while (window->searchView->isFiltering()) {
            ++slices;
            QElapsedTimer one;
            one.start();
            QCoreApplication::processEvents();
            slice = std::max(slice, Bench::msSince(one));
        }
        QElapsedTimer layout;
        layout.start();
        tree->doItemsLayout();
        const double layoutMs = Bench::msSince(layout);
        tree->viewport()->repaint();
        longest.push_back(slice);
        settled.push_back(Bench::msSince(timer));
        std::fprintf(stderr,
                     "keystroke \"%s\": handler %.1f ms, %d slices, longest %.1f ms, one layout "
                     "%.1f ms, settled %.1f ms\n",
                     qPrintable(text), filter.back(), slices, slice, layoutMs, settled.back());
        timer.start();
        const PersonIndex::Query query = PersonIndex::query(text);
        for (const PersonIndex::Section &section : std::as_const(sections))
            sink += PersonIndex::match(section, query).count(true);
        scan.push_back(Bench::msSince(timer));
    }
    const double scanMedian = Bench::quantile(scan, 0.5);
    const double scanWorst = Bench::quantile(scan, 1.0);
    const struct {
        const char *what;
        const std::vector<double> &times;
        bool goal; // the goals are for the time the window is busy at once
    } keystrokeRows[] = {{"keystroke handler", filter, true},
                         {"longest slice", longest, true},
                         {"until every row is shown or hidden and painted", settled, false}};
    for (const auto &k : keystrokeRows) {
        const double median = Bench::quantile(k.times, 0.5);
        const double worst = Bench::quantile(k.times, 1.0);
        Bench::row(QStringLiteral("search, 400,000 rows, %1, median (%2 keystrokes)")
                       .arg(QString::fromLatin1(k.what))
                       .arg(k.times.size()),
                   Bench::ms(median), Bench::ms(scanMedian) + " index scan",
                   Bench::ratio(median / scanMedian), k.goal ? "≤ 30 ms" : "–",
                   !k.goal || median <= 30);
        Bench::row(
            QStringLiteral("search, 400,000 rows, %1, worst").arg(QString::fromLatin1(k.what)),
            Bench::ms(worst), Bench::ms(scanWorst) + " index scan", Bench::ratio(worst / scanWorst),
            k.goal ? "≤ 100 ms" : "–", !k.goal || worst <= 100);
    }
    std::fprintf(stderr, "(%lld matches scanned)\n", qlonglong(sink));

    // Access overview of one person (on about twenty systems) from held state.
    const AccessOverview::Person person{QStringLiteral("x"), QStringLiteral("y"), 100000 + 12345};
    int rows = 0;
    const double overviewMs = Bench::bestMs([&] {
        // What the window collects (these stand-in systems are offline, so the table is built
        // from the same state held as online).
        QList<ExportLockSnapshot> systems;
        for (const theLwConnection *record : std::as_const(window->connections)) {
            ExportLockSnapshot snap;
            snap.status = record->connection->status()->values();
            snap.members = record->connection->cachedMembers();
            systems.append(snap);
        }
        rows = int(AccessOverview::build(person, held).rows.size());
    });
    qint64 found = 0;
    const double scanMs = Bench::bestMs([&] {
        found = 0;
        for (const ExportLockSnapshot &s : std::as_const(held))
            for (const LockMember &m : *s.members)
                found += m.persNumber == person.persNumber ? 1 : 0;
    });
    std::fprintf(stderr, "(%lld rows of the person)\n", qlonglong(found));
    Bench::row(QStringLiteral("access overview, one person, %1 systems (%2 rows)")
                   .arg(Systems)
                   .arg(rows - 1),
               Bench::ms(overviewMs), Bench::ms(scanMs) + " plain scan",
               Bench::ratio(overviewMs / std::max(scanMs, 0.001)), "≤ 50 ms", overviewMs <= 50);

    // Fleet access report as CSV against a plain write of its bytes.
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("bericht.csv"));
    QByteArray bytes;
    const double reportMs = Bench::bestMs(
        [&] {
            QSaveFile file(report);
            if (file.open(QIODevice::WriteOnly) && FleetAccessReport::writeCsv(file, held) > 0)
                file.commit();
        },
        3);
    {
        QFile written(report);
        if (written.open(QIODevice::ReadOnly))
            bytes = written.readAll();
    }
    const double tableMs = Bench::bestMs(
        [&] {
            ExportFileWriter::writeText(report,
                                        CsvTableWriter::toCsv({FleetAccessReport::build(held)}));
        },
        1);
    const double plainMs = Bench::bestMs(
        [&] {
            QSaveFile file(dir.filePath(QStringLiteral("plain.csv")));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(bytes);
                file.commit();
            }
        },
        3);
    Bench::row(QStringLiteral("fleet access report CSV, %1 rows (%2 MB)")
                   .arg(Systems * Members)
                   .arg(double(bytes.size()) / 1e6, 0, 'f', 1),
               Bench::ms(reportMs), Bench::ms(plainMs) + " plain write",
               Bench::ratio(reportMs / plainMs), "≤ 2 ×", reportMs <= 2 * plainMs);
    Bench::row(QStringLiteral("fleet access report as a table, then CSV (the HTML/PDF path)"),
               Bench::ms(tableMs), Bench::ms(plainMs) + " plain write",
               Bench::ratio(tableMs / plainMs), "–", true);
    return 0;
}
