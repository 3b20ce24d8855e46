#pragma once

#include <QObject>
#include <QTimer>

class LockFleet;
class QLabel;
class QStatusBar;

// "Berechtigungsprüfung fällig" in the status bar, with since when, while some lock system of
// the list has had no finished access review for the interval the settings give
// ("review/intervalMonths"). Checked at start, when the list changes, when a review ends and
// every hour.
class ReviewNotice : public QObject {
    Q_OBJECT
public:
    ReviewNotice(LockFleet &fleet, QStatusBar *statusBar, QObject *parent = nullptr);

    // Checks again now.
    void check();
    QString text() const;

private:
    LockFleet &m_fleet;
    QLabel *m_label;
    QTimer m_soon;
    QTimer m_hourly;
};
