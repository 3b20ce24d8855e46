#pragma once

#include "policy/DesiredStateApply.h"
#include "policy/DesiredStatePlan.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

namespace Ui {
class DesiredStateWindow;
}
class LockFleet;
class OperationRunner;
class QTreeWidgetItem;
class QTimer;
struct theLwConnection;

// "Soll-Zustand abgleichen": a desired-state file planned against the lock systems as the
// console holds them, shown per system and person (filter by action, system and person, counts
// per action, before → after), exported as CSV or PDF, and applied after one question: an
// operation per system, a progress bar, a result per change; then planned again once the
// systems are read anew, saying "Keine Abweichungen" or what is left. "Ist-Zustand
// speichern..." writes the fleet as it is as such a file. The planning, the file and the
// writes are the core's; this window asks and shows.
class DesiredStateWindow : public QDialog {
    Q_OBJECT
public:
    DesiredStateWindow(LockFleet &fleet, OperationRunner &runner, QWidget *parent = nullptr);
    ~DesiredStateWindow() override;

    // Reads and plans `fileName`; false (the message shown in the window) when it cannot be
    // read or is malformed.
    bool loadFile(const QString &fileName);
    // A plan made by `planner` from the systems as the console holds them, instead of a file's
    // (an access review's revocations): shown under `title`, applied the same way, and made
    // again by `planner` after the apply. No file can be opened in this window then.
    using Planner =
        std::function<QList<DesiredStatePlan::SystemPlan>(const QList<DesiredStatePlan::System> &)>;
    void showPlan(const QString &title, const Planner &planner);
    // Plans the loaded file again against what the console holds now; false when the file is
    // malformed (the message is shown).
    bool replan();
    void chooseFile();
    void saveCurrentState();
    void exportPlan();
    // Asks, then applies every planned change.
    void applyPlan();

    const QList<DesiredStatePlan::SystemPlan> &plan() const { return m_plan; }
    QString statusText() const;
    QString countsText() const;
    bool isApplying() const { return m_applying; }
    // Rows of changes shown under the filters.
    int shownChanges() const;
    // The result column of change `change` of system `system`, as shown.
    QString resultText(int system, int change) const;

Q_SIGNALS:
    // An apply ended and the plan was made again from the systems read anew.
    void applyEnded();
    // The outcome of one change: the lock user of member id `memberId` on `hostPort`.
    void changeApplied(const QString &hostPort, int memberId, const QString &result);

private:
    void fillTree();
    void applyFilter();
    void changeDone(int system, const DesiredStateApply::ChangeResult &result, int total);
    void operationEnded();
    void systemRead(theLwConnection *record);
    void finishApply();
    void setStatus(const QString &text);

    Ui::DesiredStateWindow *ui;
    LockFleet &m_fleet;
    OperationRunner &m_runner;
    QString m_fileName;
    QByteArray m_bytes;
    Planner m_planner;
    QList<DesiredStatePlan::SystemPlan> m_plan;
    // (system, change) → the change's row; the result column is filled in place.
    QHash<QPair<int, int>, QTreeWidgetItem *> m_changeRows;
    QHash<QPair<int, int>, QString> m_results;
    bool m_applying = false;
    int m_running = 0;
    int m_done = 0;
    int m_total = 0;
    // Systems written to that the poll has not read again yet.
    QSet<theLwConnection *> m_awaitingRead;
    // Of those, the ones whose next read began after the writes.
    QSet<theLwConnection *> m_startedReads;
    QTimer *m_readLimit;
};
