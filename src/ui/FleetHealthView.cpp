#include "FleetHealthView.h"
#include "ui_lwStudioMainForm.h"

#include "api/LwTcpApi.h"
#include "app/Configurations.h"
#include "locks/CertificateDetails.h"
#include "locks/LockRowSnapshot.h"
#include "locks/LockwardenConnection.h"
#include "locks/lwTreeWidgetItem.h"
#include "locks/theLwConnection.h"
#include "lwStudioMainForm.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QStatusBar>
#include <QSystemTrayIcon>

namespace {

// Background of a lock system row named in a notice, until it is selected.
const QColor highlightColour(255, 236, 150);

// How long a notice stays in the status bar (milliseconds).
constexpr int noticeShownMs = 30000;

} // namespace

FleetHealthView::FleetHealthView(lwStudioMainForm &window)
    : QObject(&window), m_window(window), m_health(new FleetHealth(this)),
      m_counts(new QLabel(&window)) {
    m_counts->setObjectName(QStringLiteral("labelFleetCounts"));
    m_counts->setTextFormat(Qt::RichText);
    m_counts->setToolTip(tr("Klick auf eine Zahl zeigt nur diese Schlösser; noch einmal oder "
                            "Escape zeigt alle."));
    window.ui->statusbar->addPermanentWidget(m_counts);
    connect(m_counts, &QLabel::linkActivated, this, &FleetHealthView::filterBy);

    m_notifications = new QAction(tr("Benachrichtigungen"), &window);
    m_notifications->setObjectName(QStringLiteral("actionBenachrichtigungen"));
    m_notifications->setCheckable(true);
    m_notifications->setChecked(Configurations::instance().notificationsEnabled());
    window.ui->menu->addAction(m_notifications);
    connect(m_notifications, &QAction::toggled, this,
            [](bool on) { Configurations::instance().setNotificationsEnabled(on); });

    connect(m_health, &FleetHealth::countsChanged, this, &FleetHealthView::showCounts);
    connect(m_health, &FleetHealth::notice, this, &FleetHealthView::showNotice);
    showCounts();
}

QString FleetHealthView::keyOf(const theLwConnection *record) {
    // The connection, not the host: a list may name the same box twice.
    return QString::number(reinterpret_cast<quintptr>(record->connection), 16);
}

void FleetHealthView::systemAdded(const theLwConnection *record) {
    const LwStatusValues values = record->connection->status()->values();
    m_health->observe(keyOf(record), values.login.host,
                      FleetHealth::categoryOf(values.ready, values.state), {},
                      QDateTime::currentDateTime());
}

void FleetHealthView::systemShown(theLwConnection *record, const LockRowSnapshot &snap) {
    QByteArray certificate;
    if (snap.state == LW_STATE_CERT_UNTRUSTED) {
        const QSslCertificate presented = record->connection->api()->untrustedCertificate();
        if (!presented.isNull())
            certificate = CertificateDetails::pin(presented);
    }
    const LwLoginData login = record->connection->status()->login();
    const QString name = snap.serverName.isEmpty()
                             ? QStringLiteral("%1:%2").arg(login.host).arg(login.port)
                             : snap.serverName;
    const QDateTime now = QDateTime::currentDateTime();
    m_health->observe(keyOf(record), name, FleetHealth::categoryOf(snap.online, snap.state),
                      certificate, now);
    if (record->item->childCount() > 0)
        record->item->child(0)->setToolTip(
            0, FleetHealth::sinceText(m_health->since(keyOf(record)), now));
    applyFilter(record);
}

void FleetHealthView::systemAnswered(const theLwConnection *record) {
    const QString key = keyOf(record);
    const QDateTime now = QDateTime::currentDateTime();
    m_health->observe(key, record->item->text(0), FleetHealth::Online, {}, now);
    if (record->item->childCount() > 0)
        record->item->child(0)->setToolTip(0, FleetHealth::sinceText(m_health->since(key), now));
}

void FleetHealthView::systemRemoved(const theLwConnection *record) {
    m_health->remove(keyOf(record));
}

void FleetHealthView::cleared() {
    m_health->clear();
}

void FleetHealthView::systemSelected(theLwConnection *record) {
    if (record && record->item->data(0, Qt::BackgroundRole).isValid())
        record->item->setData(0, Qt::BackgroundRole, QVariant());
}

QString FleetHealthView::sinceText(const theLwConnection *record) const {
    return FleetHealth::sinceText(m_health->since(keyOf(record)), QDateTime::currentDateTime());
}

void FleetHealthView::showCounts() {
    m_counts->setText(FleetHealth::countsText(m_health->counts(), true));
}

void FleetHealthView::showNotice(const QString &text, const QStringList &keys) {
    for (theLwConnection *record : std::as_const(m_window.connections)) {
        if (keys.contains(keyOf(record)))
            record->item->setBackground(0, highlightColour);
    }
    m_window.ui->statusbar->showMessage(
        QString(text).replace(QLatin1Char('\n'), QStringLiteral("; ")), noticeShownMs);
    if (!Configurations::instance().notificationsEnabled() ||
        !QSystemTrayIcon::isSystemTrayAvailable())
        return;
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
    m_filter = chosen == m_filter ? -1 : chosen;
    applyFilter();
    emit filterChanged();
}

void FleetHealthView::clearFilter() {
    if (m_filter < 0)
        return;
    m_filter = -1;
    applyFilter();
    emit filterChanged();
}

bool FleetHealthView::shows(const theLwConnection *record) const {
    return m_filter < 0 || int(m_health->since(keyOf(record)).category) == m_filter;
}

void FleetHealthView::applyFilter(theLwConnection *record) const {
    record->item->setHidden(!shows(record));
}

void FleetHealthView::applyFilter() const {
    for (theLwConnection *record : std::as_const(m_window.connections))
        applyFilter(record);
}
