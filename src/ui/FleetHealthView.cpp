/*
 * Connects the window to FleetHealth: a status bar label shows its counts, a checkable menu entry
 * stores the notification setting, and each notice highlights rows, shows a status message and,
 * where allowed, a tray message. Bursts of count changes are merged by a single-shot timer guarded
 * by m_countsDue. Clicking a count sets a category filter that hides the rows of lock systems
 * outside that category; the window calls systemShown, systemAnswered and systemSelected as rows
 * are rebuilt, answer and are selected, and rows are looked up through the window's rows.
 */
#include "FleetHealthView.h"
#include "ui_lwStudioMainForm.h"

#include "locks/LockFleet.h"
#include "locks/theLwConnection.h"
#include "lwStudioMainForm.h"
#include "settings/Configurations.h"
#include "ui/lwTreeWidgetItem.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

// Background of a lock system row named in a notice, until it is selected.
const QColor highlightColour(255, 236, 150);

// How long a notice stays in the status bar (milliseconds).
constexpr int noticeShownMs = 30000;

// The counts are shown at most ten times a second (milliseconds between two).
constexpr int countsIntervalMs = 100;

} // namespace

// Parented to the window, as are the label and the action created here, so all go with the window.
FleetHealthView::FleetHealthView(lwStudioMainForm &window)
    : QObject(&window), m_window(window), m_health(&window.fleet->health()),
      m_counts(new QLabel(&window)) {
    m_counts->setObjectName(QStringLiteral("labelFleetCounts"));
    m_counts->setTextFormat(Qt::RichText);
    m_counts->setToolTip(tr("Klick auf eine Zahl zeigt nur diese Schlösser; noch einmal oder "
                            "Escape zeigt alle."));
    window.ui->statusbar->addPermanentWidget(m_counts);
    // The activated link's target is taken as the category name.
    connect(m_counts, &QLabel::linkActivated, this, &FleetHealthView::filterBy);

    m_notifications = new QAction(tr("Benachrichtigungen"), &window);
    m_notifications->setObjectName(QStringLiteral("actionBenachrichtigungen"));
    m_notifications->setCheckable(true);
    m_notifications->setChecked(Configurations::instance().notificationsEnabled());
    window.ui->menu->addAction(m_notifications);
    connect(m_notifications, &QAction::toggled, this,
            [](bool on) { Configurations::instance().setNotificationsEnabled(on); });

    // A tenth of a second after the first change, however many systems changed meanwhile: a
    // fleet of thousands coming online would otherwise lay out the label thousands of times.
    connect(m_health, &FleetHealth::countsChanged, this, [this] {
        // Only the first change of a burst arms the timer; later ones within the 100 ms are
        // absorbed, since the counts are read when it fires.
        if (m_countsDue)
            return;
        m_countsDue = true;
        QTimer::singleShot(countsIntervalMs, this, [this] {
            m_countsDue = false;
            showCounts();
        });
    });
    connect(m_health, &FleetHealth::notice, this, &FleetHealthView::showNotice);
    // Shows the counts as they are now, before any change arrives.
    showCounts();
}

void FleetHealthView::systemShown(theLwConnection *record) {
    systemAnswered(record);
    applyFilter(record);
}

void FleetHealthView::systemAnswered(const theLwConnection *record) {
    lwTreeWidgetItem *row = m_window.rows.rowOf(record);
    // The since text goes on the first child row's tool tip; a system row without children gets
    // none.
    if (row && row->childCount() > 0)
        row->child(0)->setToolTip(0,
                                  FleetHealth::sinceText(m_health->since(LockFleet::keyOf(record)),
                                                         QDateTime::currentDateTime()));
}

void FleetHealthView::systemSelected(theLwConnection *record) {
    lwTreeWidgetItem *row = m_window.rows.rowOf(record);
    // Only a background that was set, the notice highlight, is cleared.
    if (row && row->data(0, Qt::BackgroundRole).isValid())
        row->setData(0, Qt::BackgroundRole, QVariant());
}

QString FleetHealthView::sinceText(const theLwConnection *record) const {
    return FleetHealth::sinceText(m_health->since(LockFleet::keyOf(record)),
                                  QDateTime::currentDateTime());
}

void FleetHealthView::showCounts() {
    m_counts->setText(FleetHealth::countsText(m_health->counts(), true));
}

void FleetHealthView::showNotice(const QString &text, const QStringList &keys) {
    // Matches by key, so one notice can highlight several rows.
    for (theLwConnection *record : std::as_const(m_window.connections)) {
        if (keys.contains(LockFleet::keyOf(record)))
            m_window.rows.rowOf(record)->setBackground(0, highlightColour);
    }
    m_window.ui->statusbar->showMessage(
        QString(text).replace(QLatin1Char('\n'), QStringLiteral("; ")), noticeShownMs);
    if (!Configurations::instance().notificationsEnabled() ||
        !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // The tray icon is created on the first notice that needs it and reused afterwards.
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(QIcon(QStringLiteral(":/safe.png")), this);
        m_tray->setToolTip(QStringLiteral("Lockwarden Studio"));
        m_tray->show();
    }
    m_tray->showMessage(QStringLiteral("Lockwarden Studio"), text, QSystemTrayIcon::Warning);
}

void FleetHealthView::filterBy(const QString &category) {
    static const QStringList names{QStringLiteral("online"), QStringLiteral("offline"),
                                   QStringLiteral("refused"), QStringLiteral("certificate")};
    const int chosen = int(names.indexOf(category));
    // Choosing the active category again gives -1, and a name not in the list, such as "all", also
    // gives -1 from indexOf: "offline" sets 1, a second "offline" sets -1.
    m_filter = chosen == m_filter ? -1 : chosen;
    applyFilter();
    emit filterChanged();
}

void FleetHealthView::clearFilter() {
    // Nothing is applied or signalled when no filter is active.
    if (m_filter < 0)
        return;
    m_filter = -1;
    applyFilter();
    emit filterChanged();
}

bool FleetHealthView::shows(const theLwConnection *record) const {
    // The index into names is compared with the category's value, so both orders must agree.
    return m_filter < 0 || int(m_health->since(LockFleet::keyOf(record)).category) == m_filter;
}

void FleetHealthView::applyFilter(theLwConnection *record) const {
    // Rows are hidden rather than removed, so a filter change only toggles visibility.
    m_window.rows.rowOf(record)->setHidden(!shows(record));
}

void FleetHealthView::applyFilter() const {
    for (theLwConnection *record : std::as_const(m_window.connections))
        applyFilter(record);
}
