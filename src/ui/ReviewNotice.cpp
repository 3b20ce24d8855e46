/*
 * Shows a dark-red permanent status-bar label with the review-due notice for the fleet's lock
 * systems, hidden while no notice applies. check() collects each system's host:port, asks
 * ReviewSchedule which are due from the stored finished reviews, today's date and the configured
 * interval in months, and sets the label's text and tooltip from that. A one-second single-shot
 * timer, restarted by fleet changes, and an hourly timer both call check().
 */
#include "ReviewNotice.h"

#include "locks/LockFleet.h"
#include "locks/theLwConnection.h"
#include "ops/FleetReader.h"
#include "review/ReviewSchedule.h"
#include "review/ReviewStore.h"
#include "settings/Configurations.h"

#include <QDate>
#include <QLabel>
#include <QStatusBar>

ReviewNotice::ReviewNotice(LockFleet &fleet, QStatusBar *statusBar, QObject *parent)
    : QObject(parent), m_fleet(fleet), m_label(new QLabel(statusBar)) {
    m_label->setObjectName(QStringLiteral("labelReviewDue"));
    m_label->setStyleSheet(QStringLiteral("color: #8b0000;"));
    m_label->hide();
    statusBar->addPermanentWidget(m_label);
    // A list is added in batches: checked once it has settled.
    m_soon.setSingleShot(true);
    m_soon.setInterval(1000);
    connect(&m_soon, &QTimer::timeout, this, &ReviewNotice::check);
    m_hourly.setInterval(60 * 60 * 1000);
    connect(&m_hourly, &QTimer::timeout, this, &ReviewNotice::check);
    m_hourly.start();
    // start() on a running single-shot timer restarts its second, so a burst of additions or
    // removals leads to a single check one second after the last.
    connect(&m_fleet, &LockFleet::systemAdded, &m_soon, qOverload<>(&QTimer::start));
    connect(&m_fleet, &LockFleet::systemFreed, &m_soon, qOverload<>(&QTimer::start));
    m_soon.start();
}

QString ReviewNotice::text() const {
    return m_label->isVisible() || !m_label->text().isEmpty() ? m_label->text() : QString();
}

void ReviewNotice::check() {
    QStringList systems;
    for (const theLwConnection *record : m_fleet.systems())
        systems.append(FleetReader::hostPortOf(record));
    const QList<ReviewSchedule::Due> due =
        ReviewSchedule::due(systems, ReviewStore().finishedReviews(), QDate::currentDate(),
                            Configurations::instance().reviewIntervalMonths());
    const QString text = ReviewSchedule::notice(due);
    m_label->setText(text);
    // The label is shown only while the notice text is non-empty.
    m_label->setVisible(!text.isEmpty());
    QStringList names;
    // At most the first 20 due systems go into the tooltip, one host:port per line; with 25 due,
    // 20 lines are shown.
    for (const ReviewSchedule::Due &d : due.first(std::min<qsizetype>(due.size(), 20)))
        names.append(d.hostPort);
    m_label->setToolTip(names.join(QLatin1Char('\n')));
}
