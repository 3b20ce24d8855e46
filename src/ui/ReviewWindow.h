#pragma once

#include "review/ReviewSession.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

namespace Ui {
class ReviewWindow;
}
class DesiredStateWindow;
class LockFleet;
class OperationRunner;
class QMenu;
class ReviewTableModel;
struct theLwConnection;

// "Berechtigungsprüfung": the open access review, or a new one for every lock system or the
// ones selected in the tree. Lists every active lock user of the scope with names, personnel
// number, lock user number and rights in words; the selected rows are confirmed, revoked, or
// lose single rights, with an optional comment; filters by system, person and state; "%1 von
// %2 geprüft". Each decision is saved at once. A lock user that changes on its box meanwhile
// is marked "geändert seit Beginn" and needs a new decision. "Abschließen" shows the
// revocations as a desired-state plan and applies it; the review ends with the results, and
// its evidence can be exported as PDF or CSV. The review itself is the core's; this window asks
// and shows.
class ReviewWindow : public QDialog {
    Q_OBJECT
public:
    ReviewWindow(LockFleet &fleet, OperationRunner &runner, QWidget *parent = nullptr);
    ~ReviewWindow() override;

    // The systems selected in the tree, offered as the scope of a new review.
    void setSelectedSystems(const QList<theLwConnection *> &records);
    // Begins a review of every system, or of the selected ones.
    void begin(bool selectedOnly);
    // The selected rows get `decision` with the comment typed.
    void decideSelected(ReviewRow::Decision decision);
    // Right `right` of lock `lock` is revoked from the selected rows that hold it, or kept
    // again where it was revoked.
    void toggleRight(int lock, int right);
    // "Abschließen".
    void finishReview();
    void exportEvidence();

    bool isReady() const { return m_ready; }
    const Review *review() const { return m_session.review(); }
    ReviewSession &session() { return m_session; }
    ReviewTableModel &model() const { return *m_model; }
    QString statusText() const;
    QString counterText() const;
    // The plan of the revocations while "Abschließen" shows it.
    DesiredStateWindow *applyWindow() const { return m_apply; }

Q_SIGNALS:
    // The open review was read, or a new one begun (or none is open).
    void ready();
    // A review ended: the schedule may have changed.
    void reviewFinished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void shown();
    void applyFilter();
    void updateCounts();
    void updateButtons();
    void fillRightsMenu();
    void setStatus(const QString &text);
    QList<Review::RowRef> selectedRefs() const;
    void tellRefused(const QList<ReviewSession::Refused> &refused);
    void applyEnded();
    void endReview();

    Ui::ReviewWindow *ui;
    LockFleet &m_fleet;
    OperationRunner &m_runner;
    ReviewSession m_session;
    ReviewTableModel *m_model;
    QMenu *m_rightsMenu;
    QList<QString> m_selectedSystems; // "host:port"
    QPointer<DesiredStateWindow> m_apply;
    bool m_ready = false;
};
