#pragma once

#include "search/AccessOverview.h"
#include "search/PersonIndex.h"

#include <QBitArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <QSet>

#include <functional>
#include <memory>
#include <unordered_map>

class AccessOverviewWindow;
class FilteredUserRows;
class QTreeWidgetItem;
class QAction;
class SearchDock;
class lwStudioMainForm;
class lwTreeWidgetItem;
struct LockRowSnapshot;
struct theLwConnection;

// Search across the whole fleet, the access overview of one person and the fleet's access
// report, as a view of the main window. The search field sits in its own dock; as the user
// types, the tree shows only the lock users and staff members that match, with their lock
// system, "Benutzer", role and group rows; every other row is hidden or taken out of the tree
// (never deleted) and comes back when the field is cleared, as do the lock systems' collapsed
// branches that search opened. The person index is built on a thread of its own, one
// section per rebuilt lock system and one for the staff branch; rows rebuilt while a search is
// active are filtered as soon as their section is indexed (hidden until then).
class PersonSearchView : public QObject {
    Q_OBJECT
public:
    explicit PersonSearchView(lwStudioMainForm &window);
    ~PersonSearchView() override;

    // A lock system's rows were rebuilt from `snap`, a system was removed, every system was
    // removed (the fleet's signals), the staff branch was rebuilt or removed.
    void systemRebuilt(theLwConnection *record, const LockRowSnapshot &snap);
    void systemRemoved(const theLwConnection *record);
    void cleared();
    void staffRebuilt();

    SearchDock *dock() const { return m_dock; }
    bool isSearching() const { return !m_query.isEmpty(); }
    // True while the rows are still being shown or hidden for the last text typed: a pass over
    // a large tree is done in short slices with the event loop turning in between.
    bool isFiltering() const { return m_slices.isActive(); }
    // Sections still being indexed.
    int pendingSections() const { return int(m_pending.size()); }
    // Matches of the current search: lock users and staff members, and lock systems with one.
    int hits() const { return m_hits; }
    int hitSystems() const { return m_hitSystems; }
    // The status bar text of a search.
    static QString countText(int hits, int systems);

    // The access overview of the person of a lock user or staff row, in a window of its own.
    AccessOverviewWindow *showAccess(const lwTreeWidgetItem *personRow);
    AccessOverviewWindow *showAccess(const AccessOverview::Person &person);
    // The context menu entry "Zugriffe anzeigen..." for the person of `personRow`.
    QAction *accessAction(const lwTreeWidgetItem *personRow, QObject *parent);
    // "Berechtigungsbericht": every person on every reachable lock system into a file.
    void exportFleetReport();

public Q_SLOTS:
    void search(const QString &typed);

private:
    static quintptr keyOf(const theLwConnection *record) {
        return reinterpret_cast<quintptr>(record);
    }
    static constexpr quintptr staffKey = 0;

    void index(quintptr key, std::function<PersonIndex::Section()> build);
    void indexed(quintptr key, quint64 generation, const PersonIndex::Section &section);
    // Shows and hides the rows of one lock system / of the staff branch for the current query;
    // returns the number of matches.
    int applyTo(theLwConnection *record);
    // Shows the lock users of `group` that `matched` (entries of `section`) names, all of them
    // when not searching.
    void showUsers(quintptr key, QTreeWidgetItem *group, const PersonIndex::Section *section,
                   const QBitArray &matched);
    // Opens a lock system's branch for the search / closes it again when search opened it.
    void expandForSearch(quintptr key, QTreeWidgetItem *row);
    void collapseAfterSearch(quintptr key, QTreeWidgetItem *row);
    // Forgets what search did to a lock system's rows (rebuilt or removed).
    void forget(quintptr key);
    int applyToStaff();
    void showCount();
    // The next slice of the pass over the lock systems (and at its end the staff branch).
    void continueFilter();
    // Who of `section` the current query matches, narrowed from the last match when it can.
    QBitArray matchOf(quintptr key, const PersonIndex::Section &section);

    lwStudioMainForm &m_window;
    SearchDock *m_dock;
    PersonIndex m_index;
    PersonIndex::Query m_query;
    QThreadPool m_pool; // one thread: sections are indexed in the order they were rebuilt
    QHash<quintptr, quint64> m_generation;
    QHash<quintptr, quint64> m_pending; // key -> generation being indexed
    // Lock user rows of a system that search took out of the tree, with the rest of its rows.
    std::unordered_map<quintptr, std::unique_ptr<FilteredUserRows>> m_userRows;
    QSet<quintptr> m_expanded; // systems whose branch search opened
    // Who the last query applied to a system matched, for the next one that refines it.
    struct LastMatch {
        PersonIndex::Query query;
        QBitArray people;
    };
    QHash<quintptr, LastMatch> m_lastMatch;
    QTimer m_slices; // the next slice of a pass
    int m_next = 0;  // the next lock system of the pass (index into the window's list)
    bool m_staffDone = true;
    QHash<quintptr, int> m_systemHits;             // matches per lock system
    QHash<quintptr, theLwConnection *> m_records;  // the systems with a section
    QList<lwTreeWidgetItem *> m_staffRows;         // staff members, in section order
    const lwTreeWidgetItem *m_staffRoot = nullptr; // the staff root they were collected under
    QString m_shownCount;                          // the status bar text search put there
    int m_hits = 0;
    int m_hitSystems = 0;
    int m_staffHits = 0;
};
