/*
 * Plans a desired-state file, or a planner's output, against the fleet's systems and shows the
 * plan as a tree: one top row per system and one child row per change. replan computes m_plan,
 * fillTree rebuilds the tree and m_changeRows under (system, change) index keys, and applyFilter
 * hides rows. m_results keeps each change's result text under the same keys. applyPlan asks, gets
 * a second person's approval and starts one DesiredStateApply per system on the runner, counted in
 * m_running; changeDone fills in results and progress. After the last operation ends, finishApply
 * waits until each written system has had a read that began after the writes, or until the
 * 60-second timer fires, then plans again and reports the count applied.
 */
#include "DesiredStateWindow.h"
#include "ui_DesiredStateWindow.h"

#include "AccessExport.h"
#include "FileDialogs.h"
#include "WindowApproval.h"
#include "audit/AuditAction.h"
#include "audit/AuditRecorder.h"
#include "export/OverviewDocument.h"
#include "locks/LockFleet.h"
#include "locks/LockListFile.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "lwMessageBox.h"
#include "ops/OperationRunner.h"
#include "policy/DesiredStateFile.h"
#include "policy/FleetPlanning.h"
#include "settings/Configurations.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QSaveFile>
#include <QTimer>

namespace {

// How long the window waits for the systems written to to be read again before it plans anew
// with what it holds.
constexpr int readLimitMs = 60000;
// The action filter's entry for systems that are not reachable.
constexpr int unreachableFilter = 100;

// Tree columns. A system row puts its title in SystemOrAction; a change row puts the action's text
// there.
enum Column : int { SystemOrAction = 0, PersNumber, LockUser, Changes, Result };

// The hostPort alone, or hostPort followed by the server in parentheses when the server is
// non-empty.
QString systemTitle(const DesiredStatePlan::SystemPlan &system) {
    return system.server.isEmpty() ? system.hostPort
                                   : QStringLiteral("%1 (%2)").arg(system.hostPort, system.server);
}

// Empty text matches every change. Otherwise it matches a substring of the personnel number (text
// "12" matches 4123), or a case-insensitive substring of the first or last name of the target
// member or of the current member.
bool namesPerson(const DesiredStatePlan::PlannedChange &change, const QString &text) {
    if (text.isEmpty())
        return true;
    if (QString::number(change.persNumber).contains(text))
        return true;
    // The list holds the target and, only when current is set, a pointer into it; the null entry
    // is skipped by the check on m.
    for (const LockMember *m : {&change.target, change.current ? &*change.current : nullptr}) {
        if (m && (m->lastName.contains(text, Qt::CaseInsensitive) ||
                  m->firstName.contains(text, Qt::CaseInsensitive)))
            return true;
    }
    return false;
}

} // namespace

DesiredStateWindow::DesiredStateWindow(LockFleet &fleet, OperationRunner &runner, QWidget *parent)
    : QDialog(parent), ui(new Ui::DesiredStateWindow), m_fleet(fleet), m_runner(runner),
      m_readLimit(new QTimer(this)) {
    ui->setupUi(this);
    setWindowFlag(Qt::Window);
    ui->progressBar->hide();
    // Data -1 means all actions. Each action item carries its enum value, which applyFilter
    // compares with int(change.action). unreachableFilter selects systems that can't be reached.
    ui->comboBoxAction->addItem(tr("Alle Aktionen"), -1);
    for (const DesiredStatePlan::Action action :
         {DesiredStatePlan::Add, DesiredStatePlan::Reactivate, DesiredStatePlan::Change,
          DesiredStatePlan::Deactivate, DesiredStatePlan::Exempt})
        ui->comboBoxAction->addItem(DesiredStatePlan::actionText(action), int(action));
    ui->comboBoxAction->addItem(DesiredStatePlan::tr("nicht erreichbar"), unreachableFilter);
    ui->treeWidgetPlan->header()->setStretchLastSection(false);
    // The Changes column takes the spare width, not the last one, so the Result column keeps its
    // size.
    ui->treeWidgetPlan->header()->setSectionResizeMode(Changes, QHeaderView::Stretch);

    connect(ui->comboBoxAction, &QComboBox::currentIndexChanged, this,
            &DesiredStateWindow::applyFilter);
    connect(ui->lineEditSystem, &QLineEdit::textChanged, this, &DesiredStateWindow::applyFilter);
    connect(ui->lineEditPerson, &QLineEdit::textChanged, this, &DesiredStateWindow::applyFilter);
    connect(ui->pushButtonOpen, &QPushButton::clicked, this, &DesiredStateWindow::chooseFile);
    connect(ui->pushButtonSnapshot, &QPushButton::clicked, this,
            &DesiredStateWindow::saveCurrentState);
    connect(ui->pushButtonExport, &QPushButton::clicked, this, &DesiredStateWindow::exportPlan);
    connect(ui->pushButtonApply, &QPushButton::clicked, this, &DesiredStateWindow::applyPlan);
    connect(ui->pushButtonClose, &QPushButton::clicked, this, &QDialog::close);

    // Single shot: finishApply runs at timeout even if some written system was never read again.
    m_readLimit->setSingleShot(true);
    m_readLimit->setInterval(readLimitMs);
    connect(m_readLimit, &QTimer::timeout, this, &DesiredStateWindow::finishApply);
    // A read counts only if it starts after every operation has ended (m_running 0) and on a
    // system written to. A read already under way during the writes is ignored later in
    // systemRead.
    connect(&m_fleet, &LockFleet::pollStarted, this, [this](theLwConnection *record) {
        // A read that starts once the writes are done sees them.
        if (m_applying && m_running == 0 && m_awaitingRead.contains(record))
            m_startedReads.insert(record);
    });
    connect(&m_fleet, &LockFleet::systemRead, this,
            [this](theLwConnection *record) { systemRead(record); });
    // A freed record leaves both sets, so a stale pointer is never matched. If that empties
    // m_awaitingRead, only the timer ends the wait, since no systemRead for it will come.
    connect(&m_fleet, &LockFleet::systemFreed, this, [this](theLwConnection *record) {
        m_awaitingRead.remove(record);
        m_startedReads.remove(record);
    });
}

DesiredStateWindow::~DesiredStateWindow() {
    delete ui;
}

void DesiredStateWindow::setStatus(const QString &text) {
    ui->labelStatus->setText(text);
}

QString DesiredStateWindow::statusText() const {
    return ui->labelStatus->text();
}

QString DesiredStateWindow::countsText() const {
    return ui->labelCounts->text();
}

void DesiredStateWindow::chooseFile() {
    const QString name = FileDialogs::openFileName(this, tr("Soll-Zustand abgleichen"),
                                                   Configurations::instance().loadHostDirectory(),
                                                   tr("Soll-Zustand (*.csv);;Alle Dateien (*)"));
    // A cancelled dialog gives an empty name and loads nothing.
    if (!name.isEmpty())
        loadFile(name);
}

bool DesiredStateWindow::loadFile(const QString &fileName) {
    QFile file(fileName);
    // When the file can't be opened, the previous file, bytes and plan stay as they were; only the
    // status shows the message.
    if (!file.open(QIODevice::ReadOnly)) {
        setStatus(tr("Die Datei \"%1\" kann nicht gelesen werden.").arg(fileName));
        return false;
    }
    m_fileName = fileName;
    m_bytes = file.readAll();
    ui->labelFile->setText(QFileInfo(fileName).fileName());
    ui->labelFile->setToolTip(fileName);
    // Once showPlan has set a planner, replan ignores these bytes and uses the planner.
    return replan();
}

// The title goes into m_fileName. exportPlan shows only QFileInfo(...).fileName() of it, so a
// title containing '/' is cut to the part after the last slash.
void DesiredStateWindow::showPlan(const QString &title, const Planner &planner) {
    m_planner = planner;
    m_fileName = title;
    m_bytes.clear();
    ui->labelFile->setText(title);
    ui->labelFile->setToolTip(QString());
    ui->pushButtonOpen->hide();
    ui->pushButtonSnapshot->hide();
    replan();
}

bool DesiredStateWindow::replan() {
    // Results of an earlier apply are dropped, so the result column starts empty after every
    // replan.
    m_results.clear();
    const QList<DesiredStatePlan::System> systems = FleetPlanning::systemsOf(m_fleet.systems());
    if (m_planner) {
        m_plan = m_planner(systems);
    } else {
        const DesiredStateReader::Result read = FleetPlanning::read(m_bytes, systems);
        // On a malformed file the plan and tree are emptied and the counts label cleared, so Apply
        // and Export end up disabled by fillTree.
        if (!read.ok()) {
            m_plan.clear();
            fillTree();
            ui->labelCounts->clear();
            setStatus(read.error);
            return false;
        }
        m_plan = DesiredStatePlan::compute(
            read.rows, systems, Configurations::stdRightsIn(Configurations::instance().settings()),
            QDate::currentDate());
    }
    fillTree();
    const DesiredStatePlan::Counts c = DesiredStatePlan::counts(m_plan);
    ui->labelCounts->setText(tr("%1 hinzufügen · %2 reaktivieren · %3 ändern · %4 deaktivieren · "
                                "%5 ausgenommen · %6 nicht erreichbar")
                                 .arg(c.add)
                                 .arg(c.reactivate)
                                 .arg(c.change)
                                 .arg(c.deactivate)
                                 .arg(c.exempt)
                                 .arg(c.unreachable));
    // With no writes and 2 unreachable, the status reads "Keine Abweichungen auf den erreichbaren
    // Schlössern; 2 nicht erreichbar". With 3 writes it reads "3 Abweichung(en)", whatever the
    // unreachable count.
    if (c.writes() == 0 && c.unreachable == 0)
        setStatus(tr("Keine Abweichungen"));
    else if (c.writes() == 0)
        setStatus(tr("Keine Abweichungen auf den erreichbaren Schlössern; %n nicht erreichbar",
                     nullptr, c.unreachable));
    else
        setStatus(tr("%n Abweichung(en)", nullptr, c.writes()));
    return true;
}

void DesiredStateWindow::fillTree() {
    ui->treeWidgetPlan->clear();
    m_changeRows.clear();
    for (int s = 0; s < m_plan.size(); ++s) {
        const DesiredStatePlan::SystemPlan &system = m_plan[s];
        // Top-level item s always belongs to m_plan[s]; applyFilter relies on this through
        // topLevelItem(s).
        auto *top = new QTreeWidgetItem(ui->treeWidgetPlan);
        top->setText(SystemOrAction, systemTitle(system));
        top->setFirstColumnSpanned(false);
        // An unreachable system gets no change rows, only the red label in the Changes column.
        if (!system.reachable) {
            top->setText(Changes, DesiredStatePlan::tr("nicht erreichbar"));
            top->setForeground(Changes, QBrush(Qt::darkRed));
            continue;
        }
        for (int c = 0; c < system.changes.size(); ++c) {
            const DesiredStatePlan::PlannedChange &change = system.changes[c];
            auto *row = new QTreeWidgetItem(top);
            row->setText(SystemOrAction, DesiredStatePlan::actionText(change.action));
            row->setText(PersNumber, QString::number(change.persNumber));
            row->setText(LockUser,
                         change.lockUser != 0 ? QString::number(change.lockUser) : QString());
            row->setText(Changes, DesiredStatePlan::changeText(change));
            row->setToolTip(Changes, DesiredStatePlan::changeText(change));
            row->setText(Result, m_results.value({s, c}));
            if (change.action == DesiredStatePlan::Exempt)
                row->setForeground(SystemOrAction, QBrush(Qt::gray));
            // Only reachable systems' changes are keyed here, so lookups for others return null
            // rows.
            m_changeRows.insert({s, c}, row);
        }
    }
    ui->treeWidgetPlan->expandAll();
    // Only the first three columns are fitted to their contents. Changes stretches, and Result
    // keeps its width.
    for (int column = SystemOrAction; column <= LockUser; ++column)
        ui->treeWidgetPlan->resizeColumnToContents(column);
    const DesiredStatePlan::Counts counts = DesiredStatePlan::counts(m_plan);
    // Apply stays disabled while an apply runs. finishApply clears m_applying before replanning,
    // so the button comes back afterwards.
    ui->pushButtonApply->setEnabled(!m_applying && counts.writes() > 0);
    ui->pushButtonExport->setEnabled(!m_plan.isEmpty());
    applyFilter();
}

// A change row is shown when the system text is in the hostPort or server, the action filter is -1
// or equal, and namesPerson matches. The Result column plays no part.
void DesiredStateWindow::applyFilter() {
    const int action = ui->comboBoxAction->currentData().toInt();
    const QString system = ui->lineEditSystem->text().trimmed();
    const QString person = ui->lineEditPerson->text().trimmed();
    for (int s = 0; s < m_plan.size(); ++s) {
        QTreeWidgetItem *top = ui->treeWidgetPlan->topLevelItem(s);
        if (!top)
            continue;
        const DesiredStatePlan::SystemPlan &plan = m_plan[s];
        const bool systemMatch = system.isEmpty() ||
                                 plan.hostPort.contains(system, Qt::CaseInsensitive) ||
                                 plan.server.contains(system, Qt::CaseInsensitive);
        bool anyShown = false;
        for (int c = 0; c < plan.changes.size(); ++c) {
            QTreeWidgetItem *row = m_changeRows.value({s, c});
            const DesiredStatePlan::PlannedChange &change = plan.changes[c];
            const bool shown = systemMatch && (action < 0 || action == int(change.action)) &&
                               namesPerson(change, person);
            if (row)
                row->setHidden(!shown);
            anyShown = anyShown || shown;
        }
        // An unreachable system has no rows, so it shows only without a person filter. Any person
        // text, such as "Mai", hides it.
        const bool unreachableShown = !plan.reachable && systemMatch && person.isEmpty() &&
                                      (action < 0 || action == unreachableFilter);
        top->setHidden(!anyShown && !unreachableShown);
    }
}

int DesiredStateWindow::shownChanges() const {
    int shown = 0;
    for (QTreeWidgetItem *row : m_changeRows)
        shown += row->isHidden() || (row->parent() && row->parent()->isHidden()) ? 0 : 1;
    return shown;
}

QString DesiredStateWindow::resultText(int system, int change) const {
    const QTreeWidgetItem *row = m_changeRows.value({system, change});
    return row ? row->text(Result) : QString();
}

void DesiredStateWindow::saveCurrentState() {
    const QString name = FileDialogs::saveFileName(this, tr("Ist-Zustand speichern"),
                                                   Configurations::instance().loadHostDirectory(),
                                                   tr("Soll-Zustand (*.csv)"));
    if (name.isEmpty())
        return;
    QList<ExportLockSnapshot> systems;
    for (const theLwConnection *record : m_fleet.systems()) {
        // Only systems whose status is ready go into the snapshot; the others are left out without
        // notice.
        if (record->connection->status()->ready())
            systems.append(OverviewDocument::snapshot(*record->connection));
    }
    const DesiredStateFile::Snapshot snap = DesiredStateFile::snapshot(systems);
    QSaveFile file(name);
    // QSaveFile replaces the target only on commit, after a complete write. A short write or
    // failed open leaves any existing file untouched.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(snap.bytes) == snap.bytes.size() && file.commit();
    // Both outcomes are audited, with file name, system count and row count.
    AuditRecorder::record(AuditEntry::of(AuditAction::exportWritten)
                              .withOutcome(written ? AuditAction::ok : AuditAction::failed)
                              .withDetail(QStringLiteral("file=%1 format=csv "
                                                         "snapshot=desired-state systems=%2 "
                                                         "rows=%3")
                                              .arg(name)
                                              .arg(systems.size())
                                              .arg(snap.rows)));
    lwMessageBox::reportSaved(written);
}

void DesiredStateWindow::exportPlan() {
    // Copies go into the lambda, so the table's lookup doesn't depend on later changes to
    // m_results.
    const QList<DesiredStatePlan::SystemPlan> plan = m_plan;
    const QHash<QPair<int, int>, QString> results = m_results;
    const InfoTable table = DesiredStatePlan::table(
        plan, results.isEmpty() ? std::function<QString(int, int)>() : [results](int s, int c) {
            return results.value({s, c});
        });
    AccessExport::run(this, tr("Plan exportieren"),
                      tr("Soll-Zustand: %1").arg(QFileInfo(m_fileName).fileName()), table,
                      QStringLiteral("report=desired-state-plan"));
}

void DesiredStateWindow::applyPlan() {
    if (m_applying)
        return;
    const DesiredStatePlan::Counts counts = DesiredStatePlan::counts(m_plan);
    int systems = 0;
    // Counts systems with at least one write for the question: 5 writes on 2 systems asks "5
    // Änderungen auf 2 Schlössern übernehmen?".
    for (const DesiredStatePlan::SystemPlan &system : std::as_const(m_plan))
        systems += DesiredStatePlan::writesOf(system).isEmpty() ? 0 : 1;
    if (counts.writes() == 0)
        return;
    lwMessageBox question(
        tr("Soll-Zustand abgleichen"),
        tr("%1 Änderungen auf %2 Schlössern übernehmen?").arg(counts.writes()).arg(systems),
        lwMessageBox::IconQuestion, lwMessageBox::ButtonsOkCancel);
    if (question.exec() != QDialog::Accepted)
        return;
    // Under dual control a second person, proven at every system to be written to.
    QList<theLwConnection *> affected;
    for (const DesiredStatePlan::SystemPlan &system : std::as_const(m_plan)) {
        theLwConnection *record = FleetPlanning::recordOf(m_fleet.systems(), system.hostPort);
        // Only systems still found by hostPort and with writes are handed to the approval.
        if (record && !DesiredStatePlan::writesOf(system).isEmpty())
            affected.append(record);
    }
    const std::optional<qint64> approver = WindowApproval::obtain(
        this, Configurations::DualApply, affected, AuditAction::desiredStateApply);
    // Without an approver, nothing is written and the plan stays as it is.
    if (!approver) {
        setStatus(tr("Nicht übernommen: die zweite Person wurde nicht bestätigt."));
        return;
    }
    // The list may have changed while the question was open: each system is found again by
    // its address, and one that left the list is not written to.
    const StdRights stdRights = Configurations::instance().readStdRights();
    // Counters and both sets are reset before any operation starts. m_total is the number of
    // writes and also the progress bar's range.
    m_applying = true;
    m_running = 0;
    m_done = 0;
    m_total = counts.writes();
    m_awaitingRead.clear();
    m_startedReads.clear();
    ui->pushButtonApply->setEnabled(false);
    ui->pushButtonOpen->setEnabled(false);
    ui->progressBar->setRange(0, m_total);
    ui->progressBar->setValue(0);
    ui->progressBar->show();
    setStatus(tr("Änderungen werden übernommen..."));
    for (int s = 0; s < m_plan.size(); ++s) {
        const DesiredStatePlan::SystemPlan &system = m_plan[s];
        QList<int> indexes;
        const QList<DesiredStatePlan::PlannedChange> writes =
            DesiredStatePlan::writesOf(system, &indexes);
        if (writes.isEmpty())
            continue;
        theLwConnection *record = FleetPlanning::recordOf(m_fleet.systems(), system.hostPort);
        // A system that left the fleet gets NotSent for each write and the signal per change. Its
        // writes count as done, so progress still reaches m_total.
        if (!record) {
            for (int c : std::as_const(indexes)) {
                m_results.insert({s, c},
                                 DesiredStateApply::outcomeText(DesiredStateApply::NotSent));
                if (QTreeWidgetItem *row = m_changeRows.value({s, c}))
                    row->setText(Result, m_results.value({s, c}));
                emit changeApplied(system.hostPort, system.changes.at(c).memberId,
                                   m_results.value({s, c}));
            }
            m_done += int(writes.size());
            continue;
        }
        auto *operation = new DesiredStateApply(record, writes, stdRights);
        operation->setApprover(*approver);
        // writes is the subset of the system's changes that write. indexes maps the operation's
        // positions to change indexes: writes at changes 1 and 3 give {1, 3}, so result.index 1
        // becomes change 3.
        connect(operation, &DesiredStateApply::changeDone, this,
                [this, s, indexes](const DesiredStateApply::ChangeResult &result) {
                    DesiredStateApply::ChangeResult mapped = result;
                    mapped.index = indexes.value(result.index);
                    changeDone(s, mapped, 0);
                    const DesiredStatePlan::SystemPlan &system = m_plan.at(s);
                    // The signal goes out only for an index inside the system's changes.
                    if (mapped.index >= 0 && mapped.index < system.changes.size())
                        emit changeApplied(system.hostPort,
                                           system.changes.at(mapped.index).memberId,
                                           m_results.value({s, mapped.index}));
                });
        connect(operation, &LockOperation::finished, this, &DesiredStateWindow::operationEnded);
        ++m_running;
        // The system must be read again before finishApply counts the apply as settled.
        m_awaitingRead.insert(record);
        m_runner.start(operation);
    }
    ui->progressBar->setValue(m_done);
    // When no operation was started, because every system was missing, the apply finishes at once.
    if (m_running == 0)
        finishApply();
}

void DesiredStateWindow::changeDone(int system, const DesiredStateApply::ChangeResult &result,
                                    int) {
    QString text = DesiredStateApply::outcomeText(result.outcome);
    // A failure appends its code, so code 403 gives the failure text followed by " (403)".
    if (result.outcome == DesiredStateApply::Failed)
        text += QStringLiteral(" (%1)").arg(result.code);
    m_results.insert({system, result.index}, text);
    if (QTreeWidgetItem *row = m_changeRows.value({system, result.index})) {
        row->setText(Result, text);
        // Any outcome other than Applied is shown in dark red.
        if (result.outcome != DesiredStateApply::Applied)
            row->setForeground(Result, QBrush(Qt::darkRed));
    }
    ui->progressBar->setValue(++m_done);
}

void DesiredStateWindow::operationEnded() {
    // Only the last operation to end goes on. From then on pollStarted counts new reads.
    if (--m_running > 0)
        return;
    setStatus(tr("Die Schlösser werden neu gelesen..."));
    m_readLimit->start();
    // With no written system awaiting a read, for example when all were freed, the apply finishes
    // without waiting.
    if (m_awaitingRead.isEmpty())
        finishApply();
}

void DesiredStateWindow::systemRead(theLwConnection *record) {
    // Ignores reads outside an apply, reads while operations still run, and reads that began
    // before the writes ended.
    if (!m_applying || m_running > 0 || !m_startedReads.contains(record))
        return;
    m_awaitingRead.remove(record);
    m_startedReads.remove(record);
    if (m_awaitingRead.isEmpty())
        finishApply();
}

void DesiredStateWindow::finishApply() {
    // Both the timer and the last awaited read may call this; the flag makes only the first call
    // count.
    if (!m_applying)
        return;
    m_readLimit->stop();
    int applied = 0;
    // Applied results are counted before replan clears m_results. m_total is saved for the same
    // reason.
    for (const QString &result : std::as_const(m_results))
        applied += result == DesiredStateApply::outcomeText(DesiredStateApply::Applied) ? 1 : 0;
    const int total = m_total;
    m_applying = false;
    ui->progressBar->hide();
    ui->pushButtonOpen->setEnabled(true);
    replan();
    const DesiredStatePlan::Counts left = DesiredStatePlan::counts(m_plan);
    const QString summary = tr("%1 von %2 Änderungen übernommen.").arg(applied).arg(total);
    // Gives, for example, "4 von 5 Änderungen übernommen. Verbleibend: 1 Abweichung(en)". With no
    // writes left but unreachable systems, the remaining count reads 0.
    setStatus(left.writes() == 0 && left.unreachable == 0
                  ? summary + QLatin1Char(' ') + tr("Keine Abweichungen")
                  : summary + QLatin1Char(' ') +
                        tr("Verbleibend: %n Abweichung(en)", nullptr, left.writes()));
    // Emitted after the plan has been made again, so listeners see the new plan and counts.
    emit applyEnded();
}
