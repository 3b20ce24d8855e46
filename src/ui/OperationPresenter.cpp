/*
 * Mirrors a running operation in the window: each presenter is parented to the runner and follows
 * one operation's signals, greying rows, marking their text and showing a wait box per system,
 * then restoring rows and queueing notices. One queue shared by all presenters shows a single
 * message box at a time. The presenter deletes itself after finished.
 */
#include "OperationPresenter.h"

#include "LockRows.h"
#include "MessageBoxQuestions.h"
#include "api/LwLockStatus.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "lwMessageBox.h"
#include "lwTreeWidgetItem.h"
#include "ops/LockOperation.h"
#include "ops/OperationRunner.h"
#include "util/Wait.h"

#include <QCoreApplication>
#include <QList>

namespace {

// Messages waiting to be shown, and whether one is open. GUI thread only.
QList<OperationMessage> &waitingMessages() {
    static QList<OperationMessage> messages;
    return messages;
}

bool showingMessage = false;

} // namespace

OperationPresenter::OperationPresenter(LockOperation *operation, OperationRunner &runner,
                                       LockRows &rows, const Style &style)
    : QObject(&runner), m_rows(rows), m_style(style) {
    connect(operation, &LockOperation::systemStarted, this, &OperationPresenter::systemStarted);
    connect(operation, &LockOperation::systemFinished, this, &OperationPresenter::systemFinished);
    connect(operation, &LockOperation::finished, this, &OperationPresenter::finished);
}

OperationPresenter::~OperationPresenter() = default;

QString OperationPresenter::workingSuffix() {
    return QCoreApplication::translate("StdRightsCommands", " - Arbeite...");
}

void OperationPresenter::tell(const OperationMessage &message) {
    waitingMessages().append(message);
    // exec runs a nested event loop, so a notice from another presenter arriving then only joins
    // the queue and the outer loop below shows it.
    if (showingMessage)
        return; // the box open now shows it next
    showingMessage = true;
    while (!waitingMessages().isEmpty() && !Wait::quitting()) {
        const std::unique_ptr<lwMessageBox> box(
            MessageBoxQuestions::boxFor(waitingMessages().takeFirst()));
        box->exec();
    }
    // On a quit the loop stops and the remaining messages are dropped.
    waitingMessages().clear();
    showingMessage = false;
}

void OperationPresenter::systemStarted(theLwConnection *record) {
    lwTreeWidgetItem *row = m_rows.rowOf(record);
    if (m_style.greyRows && row) {
        // The text is saved only for rows that get greyed, so systemFinished restores only those.
        m_rowTexts.insert(record, row->text(0));
        row->setDisabled(true);
        if (m_style.markText)
            row->setText(0, row->text(0) + workingSuffix());
    }
    if (m_style.workingBox && !Wait::quitting()) {
        const QString header = m_style.boxHeader.isEmpty()
                                   ? record->connection->status()->serverName()
                                   : m_style.boxHeader;
        // A new box replaces and destroys the one from the previous system.
        m_working = std::make_unique<lwMessageBox>(
            header, QCoreApplication::translate("RemoteRelease", "Bitte warten..."),
            lwMessageBox::IconWorking, lwMessageBox::ButtonsNone);
        m_working->show();
    }
}

void OperationPresenter::systemFinished(const OperationResult &result) {
    m_working.reset();
    theLwConnection *record = result.system;
    lwTreeWidgetItem *row = m_rows.rowOf(record);
    if (row && m_rowTexts.contains(record)) {
        const QString text = m_rowTexts.take(record);
        const bool sent =
            result.outcome == OperationResult::Done || result.outcome == OperationResult::Failed;
        // Done and Failed count as sent; a sent row keeps its " - Arbeite..." suffix unless
        // unmarkWhenSent is set.
        if (!sent || m_style.unmarkWhenSent)
            row->setText(0, text);
        // A system whose members changed stays greyed until its rows are rebuilt; a polling
        // worker started meanwhile enables the row itself when it has finished.
        row->setDisabled(result.membersChanged || record->connection->status()->updating.load());
    }
    if (!result.notice.isEmpty() && !Wait::quitting())
        tell(result.notice);
}

void OperationPresenter::finished() {
    m_working.reset();
    if (onFinished)
        onFinished();
    // Deferred, because this runs inside the operation's own signal.
    deleteLater();
}
