// Member tree: one lock system with 10,000 (then 5,000) members, read in many GETROWS pages by
// the real main window offscreen. Timed from the start of the poll that reads the member lists
// (the fleet's pollStarted) until the "Benutzer" branch with every active member, in German
// collation order, has been painted.
//
// Reference, in the same run: a plain client on one network manager issues the same requests
// (controller list, both member queries and all of their pages), reads every reply with a
// QXmlStreamReader into a std::vector of plain records, sorts them in the window's order (German
// collation through one sort key per row), and attaches detached items once (addChildren) to an
// identical offscreen tree with the same texts, colours and icons; timed until that branch has
// been painted.
//
// A 10 ms heartbeat timer on the GUI thread runs throughout; its worst lateness shows whether
// the window ever stalled while the members came in and the branch was built.

#include "BenchSupport.h"
#include "GuiDriver.h"
#include "LockboxSim.h"
#include "TestSupport.h"
#include "api/LwRequestUrl.h"
#include "api/LwSqlStatements.h"
#include "locks/LockFleet.h"
#include "locks/theLwConnection.h"
#include "settings/Configurations.h"
#include "util/Utils.h"

#include <QApplication>
#include <QBrush>
#include <QCollator>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QIcon>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSslError>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>

namespace {

constexpr int Runs = 5;
constexpr int GuardMs = 180000; // a run that takes longer than this has failed

const QColor darkRed(128, 0, 0, 255);
const QColor darkGreen(0, 128, 0, 255);

double median(std::vector<double> values) {
    return Bench::quantile(std::move(values), 0.5);
}

// True when the texts are in the order the tree shows lock users: German collation.
bool collated(const QStringList &texts) {
    const QCollator collator = Utils::nameCollator();
    return std::is_sorted(
        texts.cbegin(), texts.cend(),
        [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
}

// Runs the event loop (sleeping while there is nothing to do) until `finished` is called, or
// for GuardMs; false on the guard. A loop that polls instead would take a core from the very
// threads being measured.
class Waiter {
public:
    void finished() {
        m_done = true;
        m_loop.quit();
    }
    bool wait() {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        guard.start(GuardMs);
        if (!m_done) {
            m_loop.exec();
        }
        return m_done;
    }

private:
    QEventLoop m_loop;
    bool m_done = false;
};

// Calls `painted` once, right after the next paint of `widget` has been handled.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintWatch() override { m_widget->removeEventFilter(this); }
    void arm(std::function<void()> painted) { m_painted = std::move(painted); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_widget && event->type() == QEvent::Paint && m_painted) {
            // Queued: runs once the paint that is about to happen has been done.
            QMetaObject::invokeMethod(
                this, [f = std::exchange(m_painted, {})] { f(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *m_widget;
    std::function<void()> m_painted;
};

struct RunResult {
    double ms = 0;
    double worstLateMs = 0;
    int rows = 0;
    bool ok = false;
};

// ------------------------------------------------------------------------------------------
// The console

RunResult windowRun(int expectedRows) {
    RunResult result;
    auto window = GuiDriver::openWindow(LockboxSim::AdminId, LockboxSim::adminPassword(), false);
    if (!window || window->connections.size() != 1) {
        std::fprintf(stderr, "window did not open with one lock system\n");
        return result;
    }
    // No event has been handled since the constructor: the first poll is still to come.
    auto *tree = GuiDriver::part<QTreeWidget>(window.get(), "mainTree");
    lwTreeWidgetItem *lockRow = window->rows.rowOf(window->connections.first());
    lockRow->setExpanded(true); // as an administrator looking at this system's members

    Bench::Heartbeat heartbeat;
    auto paintWatch = std::make_unique<PaintWatch>(tree->viewport());
    PaintWatch &paints = *paintWatch;
    QElapsedTimer clock;
    bool reading = false;
    bool measured = false;
    Waiter waiter;
    theLwConnection *record = window->connections.first();
    // Follows the fleet's own steps: a poll starts (its worker reads the member lists first),
    // and its rows are in the tree once the window has handled the read (the window's handler
    // was connected first, so it has run when this one runs).
    QObject::connect(window->fleet, &LockFleet::pollStarted, window.get(),
                     [&](theLwConnection *started) {
                         if (started != record || measured || reading)
                             return;
                         reading = true;
                         clock.start();
                         heartbeat.start();
                     });
    QObject::connect(window->fleet, &LockFleet::systemRead, window.get(),
                     [&](theLwConnection *read) {
                         if (read != record || measured || !reading)
                             return;
                         reading = false;
                         QTreeWidgetItem *group = GuiDriver::userGroup(lockRow);
                         if (!group || group->childCount() != expectedRows)
                             return; // the box was not ready yet: the next poll is measured
                         measured = true;
                         result.rows = group->childCount();
                         paints.arm([&] {
                             result.ms = Bench::msSince(clock);
                             heartbeat.stop();
                             result.worstLateMs = heartbeat.worstLateMs();
                             waiter.finished();
                         });
                     });
    // The window's first show (style, fonts, first paint) is start-up, not the member tree: the
    // poll timer waits until the window is on screen.
    window->pollTimer->stop();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        std::fprintf(stderr, "the window was never exposed\n");
        paintWatch.reset();
        return result;
    }
    QCoreApplication::processEvents();
    window->pollTimer->start();
    if (!waiter.wait()) {
        std::fprintf(stderr, "the window's branch never showed %d rows\n", expectedRows);
        paintWatch.reset();
        return result;
    }
    QTreeWidgetItem *group = GuiDriver::userGroup(lockRow);
    const QStringList texts = GuiDriver::childTexts(group);
    result.ok = lockRow->isExpanded() && group->isExpanded() && collated(texts);
    if (!result.ok) {
        std::fprintf(stderr, "the window's branch is not shown expanded and sorted\n");
    }
    paintWatch.reset();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}

// ------------------------------------------------------------------------------------------
// The reference

struct Record {
    int id = 0;
    int lockUser = 0;
    int oneOpen = 0;
    int active = 0;
    qint64 persNumber = 0;
    QString lastName;
    QString firstName;
    QString title;
    bool controller = false;
    bool remoteRelease = false;
    QString text;
};

class ReferenceClient {
public:
    explicit ReferenceClient(quint16 port) : m_port(port) {}

    bool login() {
        if (get({}).isEmpty()) {
            return false;
        }
        const QByteArray body =
            get({{QStringLiteral("password"), LockboxSim::adminPassword()},
                 {QStringLiteral("identnr"), QString::number(LockboxSim::AdminId)},
                 {QStringLiteral("cmd"), QStringLiteral("11")}});
        m_session = element(body, "session");
        return !m_session.isEmpty();
    }

    // The controller list, the member rows and the rights rows into records.
    bool readMembers(std::vector<Record> *records) {
        const QString controller = element(get({{QStringLiteral("cmd"), QStringLiteral("14")},
                                                {QStringLiteral("dvcmd"), QStringLiteral("3")}}),
                                           "data");
        std::vector<int> controllerIds;
        for (const QStringView part : QStringView(controller).split(QLatin1Char(';'))) {
            controllerIds.push_back(part.toInt());
        }
        std::sort(controllerIds.begin(), controllerIds.end());

        records->clear();
        std::unordered_map<int, size_t> byId;
        bool good = query(LwSqlStatements::selectMembers(), [&](const QList<QStringView> &c) {
            Record r;
            r.lockUser = c.value(0).toInt();
            r.lastName = c.value(1).toString();
            r.firstName = c.value(2).toString();
            r.title = c.value(3).toString();
            r.id = c.value(4).toInt();
            r.oneOpen = c.value(5).toInt();
            r.active = c.value(6).toInt();
            r.persNumber = c.value(7).toLongLong();
            r.controller = std::binary_search(controllerIds.begin(), controllerIds.end(), r.id);
            byId[r.id] = records->size();
            records->push_back(std::move(r));
        });
        good = good && query(LwSqlStatements::selectRights(), [&](const QList<QStringView> &c) {
                   const int stored = c.value(0).toInt();
                   const auto it = byId.find(c.value(1).toInt());
                   if (it != byId.end() && stored % 100 == 10) {
                       (*records)[it->second].remoteRelease = true;
                   }
               });
        return good;
    }

private:
    using Items = QList<QPair<QString, QString>>;

    QByteArray get(const Items &items) {
        const QUrl url = LwRequestUrl::build(QStringLiteral("127.0.0.1"), m_port, m_session, items);
        QNetworkReply *reply = m_manager.get(QNetworkRequest(url));
        QObject::connect(
            reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError> &errors) {
                if (reply->sslConfiguration().peerCertificate().digest(
                        QCryptographicHash::Sha256) == LockboxSim::certificateSha256()) {
                    reply->ignoreSslErrors(errors);
                }
            });
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }

    // Text of the first child of the reply's root named `name`.
    static QString element(const QByteArray &body, const char *name) {
        QXmlStreamReader xml(body);
        int depth = 0;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (++depth == 2 && xml.name() == QLatin1String(name)) {
                    return xml.readElementText();
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        return {};
    }

    // Runs `sql` and hands every row of every page to `row`.
    template <typename F> bool query(const QString &sql, F &&row) {
        const QByteArray started = get({{QStringLiteral("query"), sql},
                                        {QStringLiteral("cmd"), QStringLiteral("8")},
                                        {QStringLiteral("dbcmd"), QStringLiteral("1")}});
        if (element(started, "rc") != QLatin1String("0")) {
            return false;
        }
        for (;;) {
            const QByteArray page = get({{QStringLiteral("cmd"), QStringLiteral("8")},
                                         {QStringLiteral("dbcmd"), QStringLiteral("2")}});
            QString data;
            QString finished;
            QXmlStreamReader xml(page);
            int depth = 0;
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::StartElement) {
                    if (++depth == 2) {
                        if (xml.name() == QLatin1String("data")) {
                            data = xml.readElementText();
                            --depth;
                        } else if (xml.name() == QLatin1String("finished")) {
                            finished = xml.readElementText();
                            --depth;
                        }
                    }
                } else if (token == QXmlStreamReader::EndElement) {
                    --depth;
                }
            }
            const int rows = rowsOf(data, row);
            if (finished != QLatin1String("0") || rows == 0) {
                return rows >= 0;
            }
        }
    }

    // The rows of one page's fragment; -1 when it is not well-formed.
    template <typename F> static int rowsOf(const QString &fragment, F &&row) {
        const QString text = QStringLiteral("<d>") + fragment + QStringLiteral("</d>");
        QXmlStreamReader xml(text);
        QList<QString> columns;
        QList<QStringView> views;
        int depth = 0;
        int rows = 0;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (++depth == 3) {
                    columns.append(xml.readElementText());
                    --depth;
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (--depth == 1) {
                    views.clear();
                    for (const QString &c : std::as_const(columns)) {
                        views.append(c);
                    }
                    row(views);
                    columns.clear();
                    ++rows;
                }
            }
        }
        return xml.hasError() ? -1 : rows;
    }

    quint16 m_port;
    QString m_session;
    QNetworkAccessManager m_manager;
};

// The window's tree as far as this branch goes: one column, no header, the same size.
struct ReferenceTree {
    ReferenceTree() {
        tree.setColumnCount(1);
        tree.setHeaderHidden(true);
        tree.resize(256, 551);
        root = new QTreeWidgetItem;
        root->setText(0, QStringLiteral("Lockwarden Schlösser"));
        root->setIcon(0, QIcon(QStringLiteral(":/safe.png")));
        tree.addTopLevelItem(root);
        lockRow = new QTreeWidgetItem;
        lockRow->setText(0, QStringLiteral("127.0.0.1"));
        lockRow->setIcon(0, QIcon(QStringLiteral(":/question.png")));
        root->addChild(lockRow);
        root->setExpanded(true);
        lockRow->setExpanded(true);
        tree.show();
    }

    void attach(const std::vector<Record> &sorted) {
        const QIcon timeIcon(QStringLiteral(":/time.png"));
        const QBrush red(darkRed);
        QList<QTreeWidgetItem *> rows;
        rows.reserve(qsizetype(sorted.size()));
        for (const Record &r : sorted) {
            auto *item = new QTreeWidgetItem;
            item->setText(0, r.text);
            if (r.controller) {
                item->setForeground(0, red);
            }
            if (r.remoteRelease) {
                item->setIcon(0, timeIcon);
            }
            rows.append(item);
        }
        auto *status = new QTreeWidgetItem;
        status->setText(0, QStringLiteral("Online: %1").arg(LockboxSim::AdminId));
        status->setForeground(0, QBrush(darkGreen));
        auto *group = new QTreeWidgetItem;
        group->setText(0, QStringLiteral("Benutzer"));
        group->addChildren(rows);
        lockRow->setText(0, QStringLiteral("Tresor"));
        lockRow->setIcon(0, QIcon(QStringLiteral(":/ok.png")));
        lockRow->addChildren({status, group});
        group->setExpanded(true);
    }

    QTreeWidget tree;
    QTreeWidgetItem *root = nullptr;
    QTreeWidgetItem *lockRow = nullptr;
};

RunResult referenceRun(const LockboxSim &sim) {
    RunResult result;
    ReferenceTree view;
    if (!QTest::qWaitForWindowExposed(&view.tree)) {
        return result;
    }
    ReferenceClient client(sim.tlsPort());
    if (!client.login()) {
        std::fprintf(stderr, "reference: login failed\n");
        return result;
    }
    PaintWatch paints(view.tree.viewport());
    Bench::Heartbeat heartbeat;
    QElapsedTimer clock;
    clock.start();
    heartbeat.start();

    std::vector<Record> records;
    if (!client.readMembers(&records)) {
        std::fprintf(stderr, "reference: member read failed\n");
        return result;
    }
    std::vector<Record> shown;
    shown.reserve(records.size());
    for (Record &r : records) {
        if (r.active == 0) {
            continue;
        }
        r.text = r.firstName.isEmpty()
                     ? QStringLiteral("%1 (%2)").arg(r.lastName).arg(r.persNumber)
                     : QStringLiteral("%1, %2 (%3)").arg(r.lastName, r.firstName).arg(r.persNumber);
        shown.push_back(std::move(r));
    }
    // The window's order of display texts: German collation through one sort key per row,
    // equal texts kept in order.
    const QCollator collator = Utils::nameCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(shown.size());
    for (const Record &r : shown) {
        keys.push_back(collator.sortKey(r.text));
    }
    std::vector<size_t> order(shown.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&keys](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<Record> sorted;
    sorted.reserve(shown.size());
    for (const size_t i : order) {
        sorted.push_back(std::move(shown[i]));
    }
    shown = std::move(sorted);
    view.attach(shown);
    Waiter waiter;
    paints.arm([&] {
        result.ms = Bench::msSince(clock);
        heartbeat.stop();
        result.worstLateMs = heartbeat.worstLateMs();
        waiter.finished();
    });
    if (!waiter.wait()) {
        return result;
    }
    result.rows = int(shown.size());
    result.ok = true;
    return result;
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    LwTest::isolateSettings();
    QApplication app(argc, argv);

    double previousWindow = 0;
    double previousReference = 0;
    int previousSize = 0;
    bool allOk = true;
    // Sizes may be given on the command line (for a profile of one size); 5,000 and 10,000 by
    // default.
    QList<int> sizes;
    for (const QString &arg : QCoreApplication::arguments().mid(1)) {
        sizes.append(arg.toInt());
    }
    if (sizes.isEmpty()) {
        sizes = {5000, 10000};
    }
    for (const int members : std::as_const(sizes)) {
        LockboxSim sim;
        LockboxSim::Options options;
        options.transport = LockboxSim::Https;
        options.arguments = {QStringLiteral("--members"), QString::number(members),
                             QStringLiteral("--server-name"), QStringLiteral("Tresor")};
        if (!sim.start(options)) {
            std::fprintf(stderr, "lockbox-sim: %s\n", qPrintable(sim.errorString()));
            return 1;
        }
        const int expected =
            sim.value(0, QStringLiteral("SELECT COUNT(*) FROM MEMBERS WHERE ACTIVE <> 0")).toInt();
        const qint64 pages =
            (members + 99) / 100 +
            (sim.value(0, QStringLiteral("SELECT COUNT(*) FROM RIGHTS")).toLongLong() + 99) / 100;

        QSettings &settings = Configurations::instance().settings();
        settings.setValue(QStringLiteral("hostLength"), 1);
        settings.setValue(QStringLiteral("hosts/host0"),
                          QStringLiteral("127.0.0.1:%1").arg(sim.tlsPort()));
        Configurations::instance().setTrustedCertificate(QStringLiteral("127.0.0.1"), sim.tlsPort(),
                                                         LockboxSim::certificateSha256().toHex());

        std::vector<double> window;
        std::vector<double> reference;
        std::vector<double> windowLate;
        std::vector<double> referenceLate;
        // One round first that is not counted: the stand-in's database pages, the TLS session
        // and the allocator are cold in it for whichever side goes first.
        for (int run = -1; run < Runs; ++run) {
            const RunResult w = windowRun(expected);
            const RunResult r = referenceRun(sim);
            allOk = allOk && w.ok && r.ok && r.rows == expected;
            if (!w.ok || !r.ok) {
                break;
            }
            std::fprintf(stderr,
                         "%d members, run %d: window %.1f ms (late %.1f ms), reference "
                         "%.1f ms (late %.1f ms)\n",
                         members, run, w.ms, w.worstLateMs, r.ms, r.worstLateMs);
            // The window must not stall in any round, the first included.
            windowLate.push_back(w.worstLateMs);
            referenceLate.push_back(r.worstLateMs);
            if (run >= 0) {
                window.push_back(w.ms);
                reference.push_back(r.ms);
            }
        }
        if (window.empty()) {
            std::fprintf(stderr, "%d members: no run completed\n", members);
            return 1;
        }
        const double w = median(window);
        const double r = median(reference);
        const double late = *std::max_element(windowLate.begin(), windowLate.end());
        const double ratio = w / std::max(r, 1e-6);
        Bench::row(QStringLiteral("2 · member tree, %1 members (%2 shown, %3 pages), median of %4")
                       .arg(members)
                       .arg(expected)
                       .arg(pages)
                       .arg(window.size()),
                   Bench::ms(w),
                   Bench::ms(r) + QStringLiteral(" stream reader + vector + addChildren"),
                   Bench::ratio(ratio), QStringLiteral("≤ 2 ×"), ratio <= 2.0);
        Bench::row(
            QStringLiteral("2 · member tree, %1 members: worst GUI heartbeat delay").arg(members),
            Bench::ms(late),
            Bench::ms(*std::max_element(referenceLate.begin(), referenceLate.end())) +
                QStringLiteral(" in the reference"),
            QString(), QStringLiteral("≤ 50 ms"), late <= 50.0);
        if (previousWindow > 0) {
            const double growth = w / previousWindow;
            const double referenceGrowth = r / previousReference;
            Bench::row(QStringLiteral("2 · member tree, time(%1) / time(%2)")
                           .arg(members)
                           .arg(previousSize),
                       Bench::ratio(growth),
                       Bench::ratio(referenceGrowth) + QStringLiteral(" in the reference"),
                       QString(), QStringLiteral("≤ 2.2 ×"), growth <= 2.2);
        }
        previousWindow = w;
        previousReference = r;
        previousSize = members;
    }
    return allOk ? 0 : 1;
}
