/*
 * Listens to AuditLog's failure and recovery signals. A failure shows a lasting status message and
 * a fresh error box, and it restarts a repeating timer that calls AuditLog::retry. A recovery
 * stops the timer and shows a ten-second status message with the counts.
 */
#include "AuditNotice.h"

#include "audit/AuditLog.h"
#include "lwMessageBox.h"
#include "util/Utils.h"

#include <QCoreApplication>
#include <QStatusBar>

AuditNotice::AuditNotice(AuditLog &log, QStatusBar *statusBar, QObject *parent)
    : QObject(parent), m_log(log), m_statusBar(statusBar) {
    // A failure on a pool thread comes in queued; on this thread at once.
    connect(&log, &AuditLog::writeFailed, this, &AuditNotice::failed);
    connect(&log, &AuditLog::writeRecovered, this, &AuditNotice::recovered);
    // Fires again and again until recovered stops it.
    connect(&m_retry, &QTimer::timeout, this, [this] { m_log.retry(); });
}

AuditNotice::~AuditNotice() {
    // m_box is a QPointer, so a box that is already gone deletes nothing here.
    delete m_box;
}

QString AuditNotice::headerText() {
    return QCoreApplication::translate("AuditNotice", "Konsolenprotokoll");
}

QString AuditNotice::failureText(const QString &reason) {
    return QCoreApplication::translate(
               "AuditNotice", "Das Protokoll der Konsole kann nicht geschrieben werden (%1). Die "
                              "Aktion wird trotzdem ausgeführt; ihre Einträge werden nachgetragen, "
                              "sobald das Schreiben wieder möglich ist.")
        .arg(reason);
}

QString AuditNotice::statusText(const QString &reason) {
    return QCoreApplication::translate("AuditNotice",
                                       "Konsolenprotokoll kann nicht geschrieben werden: %1")
        .arg(reason);
}

QString AuditNotice::recoveredText(int heldBack, int dropped) {
    QString text = QCoreApplication::translate(
        "AuditNotice", "Konsolenprotokoll wird wieder geschrieben, %n Einträge nachgetragen",
        nullptr, heldBack);
    // Example: 3 held back and 1 dropped gives "…, 3 Einträge nachgetragen, 1 verloren"; the loss
    // part is left out when nothing was dropped.
    if (dropped > 0)
        text += QCoreApplication::translate("AuditNotice", ", %n verloren", nullptr, dropped);
    return text;
}

void AuditNotice::failed(const QString &reason) {
    // No timeout is given, so the message stays until another one replaces it.
    if (m_statusBar)
        m_statusBar->showMessage(statusText(reason));
    // Each failure replaces the previous box instead of adding another.
    delete m_box;
    m_box = new lwMessageBox(headerText(), failureText(reason), lwMessageBox::IconError,
                             lwMessageBox::ButtonsOk);
    m_box->growToFitMessage();
    m_box->show();
    // Each failure restarts the timer; with retrySeconds at 5 the interval is 5000 ms before
    // scaling.
    m_retry.start(Utils::scaledMs(retrySeconds * 1000));
}

void AuditNotice::recovered(int heldBack, int dropped) {
    m_retry.stop();
    if (m_statusBar)
        m_statusBar->showMessage(recoveredText(heldBack, dropped), 10000);
}
