#include "PersonSearchView.h"

#include "AccessExport.h"
#include "AccessOverviewWindow.h"
#include "FilteredUserRows.h"
#include "FleetHealthView.h"
#include "SearchDock.h"
#include "StaffBranch.h"
#include "dockToolBar.h"
#include "locks/LockFleet.h"
#include "locks/LockRowSnapshot.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "lwStudioMainForm.h"
#include "search/AccessOverview.h"
#include "search/FleetAccessReport.h"
#include "ui/lwTreeWidgetItem.h"
#include "ui_lwStudioMainForm.h"

#include <QAction>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>

namespace {

// Longest stretch of showing and hiding rows before the event loop gets a turn (milliseconds).
// The tree lays out all its shown rows in the event loop's turn after a slice, which with
// hundreds of thousands of rows shown takes tens of milliseconds of its own.
constexpr int sliceMs = 10;

// What the console holds of every lock system of the list, in list order (no request).
QList<ExportLockSnapshot> heldState(const QList<theLwConnection *> &connections) {
    QList<ExportLockSnapshot> systems;
    systems.reserve(connections.size());
    for (const theLwConnection *record : connections) {
        ExportLockSnapshot snap;
        snap.status = record->connection->status()->values();
        snap.members = record->connection->cachedMembers();
        systems.append(snap);
    }
    return systems;
}

// The staff member rows under `row`, depth first in the order the tree shows them.
void collectStaff(QTreeWidgetItem *row, QList<lwTreeWidgetItem *> &rows) {
    for (int i = 0; i < row->childCount(); ++i) {
        auto *child = static_cast<lwTreeWidgetItem *>(row->child(i));
        if (child->kind == lwTreeWidgetItem::KindStaffMember)
            rows.append(child);
        else
            collectStaff(child, rows);
    }
}

// Shows the role rows under `row` that hold a shown member (all of them when `all`); true when
// any row under `row` is shown.
bool showRoles(QTreeWidgetItem *row, bool all) {
    bool any = false;
    for (int i = 0; i < row->childCount(); ++i) {
        auto *child = static_cast<lwTreeWidgetItem *>(row->child(i));
        bool shown;
        if (child->kind == lwTreeWidgetItem::KindStaffMember) {
            shown = !child->isHidden();
        } else {
            shown = showRoles(child, all) || all;
            if (child->isHidden() == shown)
                child->setHidden(!shown);
        }
        any = any || shown;
    }
    return any;
}

void setHiddenIfNeeded(QTreeWidgetItem *row, bool hidden) {
    if (row->isHidden() != hidden)
        row->setHidden(hidden);
}

} // namespace

PersonSearchView::PersonSearchView(lwStudioMainForm &window)
    : QObject(&window), m_window(window), m_dock(new SearchDock(&window)) {
    m_pool.setMaxThreadCount(1);
    m_slices.setSingleShot(true);
    m_slices.setInterval(0);
    connect(&m_slices, &QTimer::timeout, this, &PersonSearchView::continueFilter);
    auto *grip = new dockToolBar;
    m_dock->setTitleBarWidget(grip);
    grip->show();
    window.addDockWidget(Qt::TopDockWidgetArea, m_dock, Qt::Horizontal);

    connect(m_dock->field(), &QLineEdit::textChanged, this, &PersonSearchView::search);
    connect(window.fleet, &LockFleet::systemRemoved, this,
            [this](theLwConnection *record) { systemRemoved(record); });
    connect(window.fleet, &LockFleet::cleared, this, &PersonSearchView::cleared);
    // The status filter shows rows without a match again: the search hides them once more.
    connect(window.healthView, &FleetHealthView::filterChanged, this, [this] {
        if (!isSearching())
            return;
        m_next = 0;
        m_staffDone = false;
        m_slices.stop();
        continueFilter();
    });
    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), &window);
    connect(find, &QShortcut::activated, m_dock, &SearchDock::focusField);

    auto *report =
        new QAction(QIcon(QStringLiteral(":/log.png")), tr("Berechtigungsbericht"), &window);
    report->setObjectName(QStringLiteral("actionBerechtigungsbericht"));
    window.ui->menuDatei->insertAction(window.ui->actionBeenden, report);
    connect(report, &QAction::triggered, this, &PersonSearchView::exportFleetReport);
    connect(m_dock->reportButton(), &QToolButton::clicked, this,
            &PersonSearchView::exportFleetReport);
}

PersonSearchView::~PersonSearchView() {
    // No indexing job may outlive the view: each posts its result to it.
    m_pool.clear();
    m_pool.waitForDone();
}

void PersonSearchView::forget(quintptr key) {
    m_userRows.erase(key); // rows taken out are deleted; the group and its rows are not touched
    m_expanded.remove(key);
    m_lastMatch.remove(key);
    m_systemHits.remove(key);
}

QString PersonSearchView::countText(int hits, int systems) {
    return systems == 1 ? tr("%1 Treffer in einem Schloss").arg(hits)
                        : tr("%1 Treffer in %2 Schlössern").arg(hits).arg(systems);
}

// ---------------------------------------------------------------------------------------------
// Index

void PersonSearchView::index(quintptr key, std::function<PersonIndex::Section()> build) {
    const quint64 generation = ++m_generation[key];
    m_pending.insert(key, generation);
    m_pool.start([this, key, generation, build = std::move(build)] {
        const PersonIndex::Section section = build();
        QMetaObject::invokeMethod(
            this, [this, key, generation, section] { indexed(key, generation, section); },
            Qt::QueuedConnection);
    });
}

void PersonSearchView::indexed(quintptr key, quint64 generation,
                               const PersonIndex::Section &section) {
    if (m_generation.value(key) != generation)
        return; // rebuilt or removed meanwhile: a newer section follows or none is wanted
    m_pending.remove(key);
    m_index.setSection(key, section);
    if (!isSearching())
        return;
    if (key == staffKey) {
        m_staffHits = applyToStaff();
    } else if (theLwConnection *record = m_records.value(key)) {
        applyTo(record);
    }
    if (!isFiltering())
        showCount();
}

void PersonSearchView::systemRebuilt(theLwConnection *record, const LockRowSnapshot &snap) {
    const quintptr key = keyOf(record);
    m_records.insert(key, record);
    // New rows, all in the tree. The branch keeps its state: open when search opened it.
    const bool expanded = m_expanded.contains(key);
    forget(key);
    if (expanded)
        m_expanded.insert(key);
    m_index.removeSection(key);
    // Hidden until its section is indexed, then shown as far as the search matches.
    if (isSearching())
        m_window.rows.rowOf(record)->setHidden(true);
    index(key, [snap] { return PersonIndex::build(snap); });
}

void PersonSearchView::systemRemoved(const theLwConnection *record) {
    const quintptr key = keyOf(record);
    ++m_generation[key];
    m_pending.remove(key);
    m_index.removeSection(key);
    forget(key);
    m_records.remove(key);
    // The list shifted: a running pass starts over (systems it already did cost little).
    if (isFiltering())
        m_next = 0;
    else if (isSearching())
        showCount();
}

void PersonSearchView::cleared() {
    const QList<quintptr> keys = m_records.keys();
    for (const quintptr key : keys)
        systemRemoved(reinterpret_cast<const theLwConnection *>(key));
}

void PersonSearchView::staffRebuilt() {
    m_staffRows.clear();
    m_staffHits = 0;
    m_index.removeSection(staffKey);
    m_lastMatch.remove(staffKey);
    lwTreeWidgetItem *root = m_window.staffBranch ? m_window.staffBranch->staffRootItem : nullptr;
    m_staffRoot = root;
    if (!root) {
        ++m_generation[staffKey];
        m_pending.remove(staffKey);
        return;
    }
    collectStaff(root, m_staffRows);
    QList<PersonIndex::Person> people;
    people.reserve(m_staffRows.size());
    for (const lwTreeWidgetItem *row : std::as_const(m_staffRows)) {
        const LockMember &member = row->member();
        people.append({member.lastName, member.firstName, member.title, member.persNumber,
                       member.lockUser, member.id});
    }
    if (isSearching())
        root->setHidden(true);
    index(staffKey, [people] { return PersonIndex::build(people); });
}

// ---------------------------------------------------------------------------------------------
// Filter

void PersonSearchView::search(const QString &typed) {
    const PersonIndex::Query query = PersonIndex::query(typed);
    if (query.needles == m_query.needles)
        return;
    m_query = query;
    if (!isSearching())
        m_lastMatch.clear();
    m_next = 0;
    m_staffDone = false;
    m_slices.stop();
    continueFilter();
}

void PersonSearchView::continueFilter() {
    QTreeWidget *tree = m_window.ui->mainTree;
    const bool repaint = tree->updatesEnabled();
    tree->setUpdatesEnabled(false);
    QElapsedTimer slice;
    slice.start();
    while (m_next < m_window.connections.size() && !slice.hasExpired(sliceMs))
        applyTo(m_window.connections.at(m_next++));
    if (m_next >= m_window.connections.size() && !m_staffDone && !slice.hasExpired(sliceMs)) {
        m_staffHits = applyToStaff();
        m_staffDone = true;
    }
    tree->setUpdatesEnabled(repaint);
    if (!m_staffDone) {
        m_slices.start();
        return;
    }
    showCount();
}

QBitArray PersonSearchView::matchOf(quintptr key, const PersonIndex::Section &section) {
    // Typing on narrows the search: only who matched before can match now.
    const auto last = m_lastMatch.constFind(key);
    const QBitArray people =
        last != m_lastMatch.constEnd() && PersonIndex::refines(m_query, last->query)
            ? PersonIndex::matchWithin(section, m_query, last->people)
            : PersonIndex::match(section, m_query);
    m_lastMatch.insert(key, {m_query, people});
    return people;
}

int PersonSearchView::applyTo(theLwConnection *record) {
    const quintptr key = keyOf(record);
    lwTreeWidgetItem *row = m_window.rows.rowOf(record);
    const bool searching = isSearching();
    m_systemHits.remove(key);

    const PersonIndex::Section *section = m_pending.contains(key) ? nullptr : m_index.section(key);
    QBitArray matched;
    int matches = 0;
    if (searching) {
        if (section) {
            matched = matchOf(key, *section);
            matches = int(matched.count(true));
        }
        if (matches == 0) {
            // The rows under it keep their state; they are set when the system shows again.
            setHiddenIfNeeded(row, true);
            return 0;
        }
        m_systemHits.insert(key, matches);
    }

    QTreeWidgetItem *status = row->childCount() > 0 ? row->child(0) : nullptr;
    QTreeWidgetItem *group = row->childCount() > 1 ? row->child(1) : nullptr;
    // Opened first: putting a current row back opens its branch too, which must not count as
    // the user's.
    if (searching) {
        expandForSearch(key, row);
        if (group && !group->isExpanded())
            group->setExpanded(true);
    }
    if (group)
        showUsers(key, group, section, matched);
    if (status)
        setHiddenIfNeeded(status, searching);
    setHiddenIfNeeded(row, !m_window.healthView->shows(record));
    if (!searching)
        collapseAfterSearch(key, row);
    return matches;
}

void PersonSearchView::showUsers(quintptr key, QTreeWidgetItem *group,
                                 const PersonIndex::Section *section, const QBitArray &matched) {
    auto taken = m_userRows.find(key);
    if (taken != m_userRows.end() &&
        (taken->second->group() != group || !taken->second->isCurrent())) {
        // The rows were changed by other means since: the taken ones go back, then start over.
        if (taken->second->group() == group)
            taken->second->giveBack();
        m_userRows.erase(taken);
        taken = m_userRows.end();
    }
    if (!isSearching()) {
        if (taken != m_userRows.end()) {
            taken->second->showAll();
            m_userRows.erase(taken);
        }
        return;
    }
    if (taken == m_userRows.end())
        taken = m_userRows.emplace(key, std::make_unique<FilteredUserRows>(group)).first;
    const QList<QTreeWidgetItem *> &rows = taken->second->rows();
    // Section entries and rows are in the same order unless the rows changed since.
    const bool aligned = section && section->size() == rows.size();
    QHash<int, int> byId;
    if (section && !aligned) {
        for (int i = 0; i < section->size(); ++i)
            byId.insert(section->memberIds.at(i), i);
    }
    QBitArray shown(int(rows.size()), false);
    for (int i = 0; i < rows.size(); ++i) {
        const int memberId = static_cast<const lwTreeWidgetItem *>(rows.at(i))->member().id;
        int entry = -1;
        if (aligned && section->memberIds.at(i) == memberId)
            entry = i;
        else if (section)
            entry = aligned ? int(section->memberIds.indexOf(memberId)) : byId.value(memberId, -1);
        shown.setBit(i, entry >= 0 && matched.testBit(entry));
    }
    taken->second->show(shown);
}

void PersonSearchView::expandForSearch(quintptr key, QTreeWidgetItem *row) {
    if (row->isExpanded())
        return;
    row->setExpanded(true);
    m_expanded.insert(key);
}

void PersonSearchView::collapseAfterSearch(quintptr key, QTreeWidgetItem *row) {
    if (m_expanded.remove(key) && row->isExpanded())
        row->setExpanded(false);
}

int PersonSearchView::applyToStaff() {
    lwTreeWidgetItem *root = m_window.staffBranch ? m_window.staffBranch->staffRootItem : nullptr;
    // While a staff load runs the rows are being replaced: the rebuilt branch comes by the hook.
    if (!root || root != m_staffRoot || m_window.staffBranch->isLoading())
        return 0;
    if (!isSearching()) {
        for (lwTreeWidgetItem *row : std::as_const(m_staffRows))
            setHiddenIfNeeded(row, false);
        showRoles(root, true);
        setHiddenIfNeeded(root, false);
        return 0;
    }
    const PersonIndex::Section *section =
        m_pending.contains(staffKey) ? nullptr : m_index.section(staffKey);
    if (!section || section->size() != m_staffRows.size()) {
        setHiddenIfNeeded(root, true);
        return 0;
    }
    const QBitArray matched = matchOf(staffKey, *section);
    for (qsizetype i = 0; i < m_staffRows.size(); ++i)
        setHiddenIfNeeded(m_staffRows.at(i), !matched.testBit(i));
    setHiddenIfNeeded(root, !showRoles(root, false));
    return int(matched.count(true));
}

void PersonSearchView::showCount() {
    QStatusBar *bar = m_window.statusBar();
    if (!isSearching()) {
        m_hits = 0;
        m_hitSystems = 0;
        if (!m_shownCount.isEmpty() && bar->currentMessage() == m_shownCount)
            bar->clearMessage();
        m_shownCount.clear();
        return;
    }
    m_hits = m_staffHits;
    for (const int hits : std::as_const(m_systemHits))
        m_hits += hits;
    m_hitSystems = int(m_systemHits.size());
    m_shownCount = countText(m_hits, m_hitSystems);
    bar->showMessage(m_shownCount);
}

// ---------------------------------------------------------------------------------------------
// Access overview and report

QAction *PersonSearchView::accessAction(const lwTreeWidgetItem *personRow, QObject *parent) {
    auto *action = new QAction(tr("Zugriffe anzeigen..."), parent);
    action->setObjectName(QStringLiteral("actionZugriffeAnzeigen"));
    // The person is copied now: the row may be rebuilt while the menu is open.
    const LockMember &member = personRow->member();
    const AccessOverview::Person person{member.lastName, member.firstName, member.persNumber};
    connect(action, &QAction::triggered, this, [this, person] { showAccess(person); });
    return action;
}

AccessOverviewWindow *PersonSearchView::showAccess(const lwTreeWidgetItem *personRow) {
    const LockMember &member = personRow->member();
    return showAccess(AccessOverview::Person{member.lastName, member.firstName, member.persNumber});
}

AccessOverviewWindow *PersonSearchView::showAccess(const AccessOverview::Person &person) {
    const InfoTable table = AccessOverview::build(person, heldState(m_window.connections));
    auto *window = new AccessOverviewWindow(person, table, &m_window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    return window;
}

void PersonSearchView::exportFleetReport() {
    // Copies taken here; the table of every lock user is built on the thread pool.
    const QList<ExportLockSnapshot> systems = heldState(m_window.connections);
    int unreachable = 0;
    for (const ExportLockSnapshot &system : systems)
        unreachable += system.status.ready && system.members ? 0 : 1;
    const QString title = tr("Berechtigungsbericht vom %1")
                              .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    AccessExport::run(
        &m_window, tr("Berechtigungsbericht exportieren"), title,
        [systems] { return FleetAccessReport::build(systems); },
        QStringLiteral("report=fleet-access systems=%1 unreachable=%2")
            .arg(systems.size())
            .arg(unreachable),
        [systems](QIODevice &file) { return FleetAccessReport::writeCsv(file, systems); });
}
