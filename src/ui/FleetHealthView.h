#pragma once

#include "locks/FleetHealth.h"

#include <QObject>
#include <QString>

class QAction;
class QLabel;
class QSystemTrayIcon;
class lwStudioMainForm;
struct theLwConnection;

// The window's view of the fleet's health (kept by LockFleet): the live counts in the status bar
// (each a link that shows only the lock systems of its kind, again or Escape shows all), since when
// a system is in its state (status row tool tip, detail pane), and the notices of systems that
// dropped out or changed their certificate: a desktop notification where the desktop has a tray and
// the setting allows it, always the status bar message and a highlighted row until it is selected.
class FleetHealthView : public QObject {
    Q_OBJECT
public:
    explicit FleetHealthView(lwStudioMainForm &window);

    FleetHealth &health() { return *m_health; }

    // A lock system's rows were rebuilt by a poll (its health is already updated).
    void systemShown(theLwConnection *record);
    // An online system answered the question whether it is still there.
    void systemAnswered(const theLwConnection *record);
    // The user selected a row of this lock system: its highlight goes.
    void systemSelected(theLwConnection *record);
    // "Online seit …" of a lock system, for the detail pane.
    QString sinceText(const theLwConnection *record) const;

    // Shows only the lock systems of `category` ("online", "offline", "refused", "certificate";
    // "all" or the active one again shows all).
    void filterBy(const QString &category);
    void clearFilter();
    bool isFiltered() const { return m_filter >= 0; }
    // Whether the status filter lets the row of `record` show.
    bool shows(const theLwConnection *record) const;

Q_SIGNALS:
    // The status filter was changed and applied to every lock system's row.
    void filterChanged();

private:
    void showCounts();
    void showNotice(const QString &text, const QStringList &keys);
    void applyFilter(theLwConnection *record) const;
    void applyFilter() const;

    lwStudioMainForm &m_window;
    FleetHealth *m_health;
    QLabel *m_counts;
    QAction *m_notifications;
    QSystemTrayIcon *m_tray = nullptr;
    int m_filter = -1; // a FleetHealth::Category, or -1 for none
    bool m_countsDue = false;
};
