/*
 * Dialog over a ReviewSession: it resumes the stored review or begins one over all or the selected
 * systems, and shows its rows through a ReviewTableModel. Decisions, whole or per right, go to the
 * session, whose rowsChanged signal refreshes model, counter and buttons. Reads of lock systems
 * feed the session so that changed lock users are marked. Finishing refreshes every system, then
 * either ends the review directly or opens a DesiredStateWindow with the revocation plan; the
 * review ends when that apply ends. While that window exists, no decisions are taken.
 */
#include "ReviewWindow.h"
#include "ui_ReviewWindow.h"

#include "AccessExport.h"
#include "DesiredStateWindow.h"
#include "audit/AuditLog.h"
#include "locks/LockFleet.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "ops/FleetReader.h"
#include "policy/FleetPlanning.h"
#include "review/ReviewEvidence.h"
#include "review/ReviewTableModel.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QMenu>
#include <QSet>
#include <QTimer>

ReviewWindow::ReviewWindow(LockFleet &fleet, OperationRunner &runner, QWidget *parent)
    : QDialog(parent), ui(new Ui::ReviewWindow), m_fleet(fleet), m_runner(runner),
      m_model(new ReviewTableModel(this)), m_rightsMenu(new QMenu(this)) {
    ui->setupUi(this);
    // Opens as a top-level window with its own frame, not as a child of the parent.
    setWindowFlag(Qt::Window);
    // Hidden until shown() knows whether a review is open; only then is the start choice offered.
    ui->groupBoxStart->hide();
    // The item data is the StateFilter value that applyFilter() reads back through
    // currentData().toInt().
    ui->comboBoxState->addItem(tr("Alle Zeilen"), ReviewTableModel::AllRows);
    ui->comboBoxState->addItem(tr("Offen"), ReviewTableModel::OpenRows);
    ui->comboBoxState->addItem(tr("Entschieden"), ReviewTableModel::DecidedRows);
    ui->comboBoxState->addItem(tr("Geändert seit Beginn"), ReviewTableModel::ChangedRows);
    ui->tableViewRows->setModel(m_model);
    ui->tableViewRows->verticalHeader()->hide();
    // Every row is one line: the view never asks each of hundreds of thousands for its height.
    ui->tableViewRows->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One fixed height for all rows: the font height plus 6 pixels.
    ui->tableViewRows->verticalHeader()->setDefaultSectionSize(
        ui->tableViewRows->fontMetrics().height() + 6);
    ui->tableViewRows->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ui->tableViewRows->horizontalHeader()->setStretchLastSection(true);
    ui->toolButtonRevokeRights->setMenu(m_rightsMenu);

    // The menu is rebuilt each time it opens, so it reflects the rows selected at that moment.
    connect(m_rightsMenu, &QMenu::aboutToShow, this, &ReviewWindow::fillRightsMenu);
    connect(ui->lineEditSystem, &QLineEdit::textChanged, this, &ReviewWindow::applyFilter);
    connect(ui->lineEditPerson, &QLineEdit::textChanged, this, &ReviewWindow::applyFilter);
    connect(ui->comboBoxState, &QComboBox::currentIndexChanged, this, &ReviewWindow::applyFilter);
    connect(ui->pushButtonStart, &QPushButton::clicked, this,
            [this] { begin(ui->radioButtonSelected->isChecked()); });
    connect(ui->pushButtonConfirm, &QPushButton::clicked, this,
            [this] { decideSelected(ReviewRow::Confirm); });
    connect(ui->pushButtonRevoke, &QPushButton::clicked, this,
            [this] { decideSelected(ReviewRow::Revoke); });
    connect(ui->pushButtonFinish, &QPushButton::clicked, this, &ReviewWindow::finishReview);
    connect(ui->pushButtonEvidence, &QPushButton::clicked, this, &ReviewWindow::exportEvidence);
    connect(ui->pushButtonClose, &QPushButton::clicked, this, &QDialog::close);
    connect(ui->tableViewRows->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ReviewWindow::updateButtons);

    connect(&m_session, &ReviewSession::ready, this, &ReviewWindow::shown);
    connect(&m_session, &ReviewSession::loadFailed, this,
            [this](const QString &error, const QString &copy) {
                // With a copy path, the message says where the unreadable review was kept and that
                // a new one may begin.
                setStatus(copy.isEmpty()
                              ? error
                              : tr("%1 Eine Kopie liegt in %2; eine neue Berechtigungsprüfung "
                                   "kann beginnen.")
                                    .arg(error, copy));
            });
    connect(&m_session, &ReviewSession::saveFailed, this,
            [this](const QString &error) { setStatus(error); });
    connect(&m_session, &ReviewSession::rowsChanged, this,
            [this](const QList<Review::RowRef> &rows) {
                m_model->rowsChanged(rows);
                updateCounts();
                updateButtons();
            });
    // A lock user that changes on its box meanwhile needs a new decision.
    connect(&m_fleet, &LockFleet::systemRead, this, [this](theLwConnection *record) {
        // Reads are ignored while no review is open, after it has finished, or while the
        // connection is not ready; without cached members nothing is refreshed.
        if (!m_session.review() || m_session.review()->isFinished() ||
            !record->connection->status()->ready())
            return;
        const std::optional<QList<LockMember>> members = record->connection->cachedMembers();
        if (members)
            m_session.refresh(FleetReader::hostPortOf(record), *members);
    });

    setStatus(tr("Die Berechtigungsprüfung wird geladen..."));
    updateButtons();
    // The answer comes later through ready (into shown()) or loadFailed.
    m_session.resume(FleetPlanning::systemsOf(m_fleet.systems()));
}

ReviewWindow::~ReviewWindow() {
    // Pending decisions are saved before the window goes away.
    m_session.flush();
    delete ui;
}

void ReviewWindow::setStatus(const QString &text) {
    ui->labelStatus->setText(text);
}

QString ReviewWindow::statusText() const {
    return ui->labelStatus->text();
}

QString ReviewWindow::counterText() const {
    return ui->labelCounter->text();
}

// The systems are kept as host:port strings, the key begin() matches plan systems against.
void ReviewWindow::setSelectedSystems(const QList<theLwConnection *> &records) {
    m_selectedSystems.clear();
    for (const theLwConnection *record : records)
        m_selectedSystems.append(FleetReader::hostPortOf(record));
    ui->radioButtonSelected->setText(
        tr("Ausgewählte Schlösser (%1)").arg(m_selectedSystems.size()));
    // The selected-scope choice is enabled and preselected only when at least one system is
    // selected; otherwise "all" is checked.
    ui->radioButtonSelected->setEnabled(!m_selectedSystems.isEmpty());
    ui->radioButtonSelected->setChecked(!m_selectedSystems.isEmpty());
    ui->radioButtonAll->setChecked(m_selectedSystems.isEmpty());
}

void ReviewWindow::shown() {
    // Set here and cleared by begin(), so isReady() is false while a new review loads.
    m_ready = true;
    m_model->setReview(m_session.review());
    const Review *review = m_session.review();
    ui->groupBoxStart->setVisible(!review);
    if (!review) {
        ui->radioButtonAll->setText(tr("Alle Schlösser (%1)").arg(m_fleet.systems().size()));
        ui->labelScope->setText(tr("Keine Berechtigungsprüfung offen"));
        // Only the loading message is cleared; any other status, such as a load error, stays.
        if (statusText() == tr("Die Berechtigungsprüfung wird geladen..."))
            setStatus(QString());
    } else {
        int unread = 0;
        // Counts the systems that could not be read; with 5 systems and 2 unread the scope ends in
        // "; 2 nicht erreichbar".
        for (const ReviewSystem &system : review->systems())
            unread += system.read ? 0 : 1;
        QString scope =
            tr("%n Schloss/Schlösser, begonnen %1 von Benutzer %2", nullptr,
               int(review->systems().size()))
                .arg(QLocale().toString(review->started().toLocalTime(), QLocale::ShortFormat))
                .arg(review->reviewer());
        if (unread > 0)
            scope += QStringLiteral("; ") + tr("%n nicht erreichbar", nullptr, unread);
        ui->labelScope->setText(scope);
        if (statusText() == tr("Die Berechtigungsprüfung wird geladen..."))
            setStatus(QString());
        // Only the columns from System through LockUser are sized to their contents; the last
        // column stretches.
        for (int column = ReviewTableModel::System; column <= ReviewTableModel::LockUser; ++column)
            ui->tableViewRows->resizeColumnToContents(column);
    }
    updateCounts();
    updateButtons();
    emit ready();
}

void ReviewWindow::begin(bool selectedOnly) {
    // No second review can begin while one is open or still loading.
    if (m_session.review() || m_session.isLoading())
        return;
    QList<DesiredStatePlan::System> systems = FleetPlanning::systemsOf(m_fleet.systems());
    if (selectedOnly) {
        // Keeps only the fleet's systems whose host:port was selected; if none of them are still
        // in the fleet, the status below says so.
        systems.removeIf([this](const DesiredStatePlan::System &s) {
            return !m_selectedSystems.contains(s.hostPort);
        });
    }
    if (systems.isEmpty()) {
        setStatus(tr("Es ist kein Schloss gewählt."));
        return;
    }
    ui->groupBoxStart->hide();
    m_ready = false;
    setStatus(tr("Die Berechtigungsprüfung wird geladen..."));
    m_session.begin(systems, AuditLog::instance().consoleUser(), ReviewSession::osUser());
}

void ReviewWindow::applyFilter() {
    m_model->setFilter(ui->lineEditSystem->text(), ui->lineEditPerson->text(),
                       ReviewTableModel::StateFilter(ui->comboBoxState->currentData().toInt()));
    updateButtons();
}

void ReviewWindow::updateCounts() {
    const Review *review = m_session.review();
    if (!review) {
        ui->labelCounter->clear();
        return;
    }
    const Review::Counts c = review->counts();
    // For example "3 von 10 geprüft", followed by " · 2 geändert seit Beginn" when two rows
    // changed.
    QString text = tr("%1 von %2 geprüft").arg(c.decided).arg(c.total);
    if (c.changed > 0)
        text += QStringLiteral(" · ") + tr("%n geändert seit Beginn", nullptr, c.changed);
    ui->labelCounter->setText(text);
}

void ReviewWindow::updateButtons() {
    const Review *review = m_session.review();
    // m_apply is a QPointer, so it becomes null once the revocation window is destroyed and
    // decisions are allowed again.
    const bool open = review && !review->isFinished() && !m_apply;
    const bool selected = open && ui->tableViewRows->selectionModel()->hasSelection();
    ui->pushButtonConfirm->setEnabled(selected);
    ui->pushButtonRevoke->setEnabled(selected);
    ui->toolButtonRevokeRights->setEnabled(selected);
    ui->lineEditComment->setEnabled(open);
    const Review::Counts c = review ? review->counts() : Review::Counts{};
    // Finishing needs at least one row and every row decided; a review with 0 rows can never be
    // finished here.
    ui->pushButtonFinish->setEnabled(open && c.total > 0 && c.decided == c.total);
    // Evidence can be exported for any review, open or finished.
    ui->pushButtonEvidence->setEnabled(review != nullptr);
}

QList<Review::RowRef> ReviewWindow::selectedRefs() const {
    QList<Review::RowRef> refs;
    const QModelIndexList rows = ui->tableViewRows->selectionModel()->selectedRows();
    refs.reserve(rows.size());
    for (const QModelIndex &index : rows)
        refs.append(m_model->refAt(index.row()));
    // Sorted by system, then row, so the session gets the refs in the same order whatever the
    // view's sorting or selection order.
    std::sort(refs.begin(), refs.end(), [](const Review::RowRef &a, const Review::RowRef &b) {
        return a.system != b.system ? a.system < b.system : a.row < b.row;
    });
    return refs;
}

void ReviewWindow::tellRefused(const QList<ReviewSession::Refused> &refused) {
    // No refusals clears the status; otherwise it shows the count and, for the first refused row,
    // the lock user's last name and the reason.
    if (refused.isEmpty()) {
        setStatus(QString());
        return;
    }
    const ReviewRow &row = m_session.review()->row(refused.first().row);
    setStatus(tr("%n Zeile(n) nicht entschieden. %1: %2", nullptr, int(refused.size()))
                  .arg(row.member.lastName, refused.first().reason));
}

void ReviewWindow::decideSelected(ReviewRow::Decision decision) {
    const QList<Review::RowRef> refs = selectedRefs();
    if (refs.isEmpty() || !m_session.review() || m_apply)
        return;
    // A whole decision carries no per-right revocations, only the trimmed comment.
    tellRefused(m_session.decide(refs, decision, {}, ui->lineEditComment->text().trimmed()));
}

void ReviewWindow::fillRightsMenu() {
    m_rightsMenu->clear();
    const Review *review = m_session.review();
    if (!review)
        return;
    // The rights any selected row holds, per lock; checked where every row holding it has it
    // revoked.
    QMap<QPair<int, int>, bool> rights;
    for (const Review::RowRef &ref : selectedRefs()) {
        const ReviewRow &row = review->row(ref);
        const int locks = review->system(ref.system).locks;
        // Only the system's own number of locks is scanned, and rights outside 1 to 99 are left
        // out of the menu.
        for (int lock = 1; lock <= locks; ++lock) {
            for (const int right : row.member.rights[size_t(lock - 1)]) {
                if (right < 1 || right > 99)
                    continue;
                const bool revoked = row.decision == ReviewRow::RevokeRights &&
                                     row.revoked[size_t(lock - 1)].contains(right);
                auto it = rights.find({lock, right});
                if (it == rights.end())
                    rights.insert({lock, right}, revoked);
                else
                    *it = *it && revoked;
            }
        }
    }
    // QMap iterates by (lock, right), so entries appear ordered by lock, then right.
    for (auto it = rights.cbegin(); it != rights.cend(); ++it) {
        const auto [lock, right] = it.key();
        LockMember one;
        // A member holding just this right lets Review::rightsText give its words for this lock.
        one.rights[size_t(lock - 1)] = {right};
        QAction *action = m_rightsMenu->addAction(
            tr("Schloss %1: %2").arg(lock).arg(Review::rightsText(one, lock)));
        action->setCheckable(true);
        action->setChecked(it.value());
        action->setData(QPoint(lock, right));
        connect(action, &QAction::triggered, this,
                [this, lock, right] { toggleRight(lock, right); });
    }
    if (rights.isEmpty())
        m_rightsMenu->addAction(tr("Keine Rechte"))->setEnabled(false);
}

void ReviewWindow::toggleRight(int lock, int right) {
    const Review *review = m_session.review();
    // Only locks 1 to 3 exist in the rights arrays; anything else is ignored.
    if (!review || lock < 1 || lock > 3 || m_apply)
        return;
    const QString comment = ui->lineEditComment->text().trimmed();
    QList<ReviewSession::Refused> refused;
    for (const Review::RowRef &ref : selectedRefs()) {
        const ReviewRow &row = review->row(ref);
        // Selected rows that do not hold the right on this lock are left as they are.
        if (!row.member.rights[size_t(lock - 1)].contains(right))
            continue;
        // The revoked set continues from the row's own only if the row is already decided as
        // RevokeRights; a confirmed or revoked row starts from an empty set.
        std::array<QList<int>, 3> revoked =
            row.decision == ReviewRow::RevokeRights ? row.revoked : std::array<QList<int>, 3>{};
        QList<int> &onLock = revoked[size_t(lock - 1)];
        if (onLock.contains(right))
            onLock.removeAll(right);
        else
            onLock.append(right);
        // When nothing is left revoked the row goes back to Open: a row with {3} revoked on lock
        // 1, toggled at (1, 3), becomes undecided again.
        const bool none = std::all_of(revoked.begin(), revoked.end(),
                                      [](const QList<int> &r) { return r.isEmpty(); });
        // Each row is decided on its own; the typed comment replaces the row's comment, an empty
        // field keeps it.
        refused += m_session.decide({ref}, none ? ReviewRow::Open : ReviewRow::RevokeRights,
                                    revoked, comment.isEmpty() ? row.comment : comment);
    }
    tellRefused(refused);
}

void ReviewWindow::finishReview() {
    const Review *review = m_session.review();
    if (!review || review->isFinished() || m_apply)
        return;
    const QList<DesiredStatePlan::System> systems = FleetPlanning::systemsOf(m_fleet.systems());
    // What the boxes hold now: a lock user changed since the decision needs a new one.
    const QList<Review::RowRef> changed = m_session.refreshAll(systems);
    const Review::Counts counts = review->counts();
    // Undecided rows also block finishing; the message then gives the count of changed rows, which
    // may be 0.
    if (!changed.isEmpty() || counts.decided < counts.total) {
        setStatus(tr("%n Schlossbenutzer seit Beginn geändert: bitte neu entscheiden.", nullptr,
                     int(changed.size())));
        updateButtons();
        return;
    }
    // Without any revocations there is nothing to apply and the review ends at once.
    if (m_session.revocationPlan(systems).isEmpty()) {
        endReview();
        return;
    }
    // The revocations as a plan, applied the way a desired state is.
    m_apply = new DesiredStateWindow(m_fleet, m_runner, this);
    // The window deletes itself when closed, which clears m_apply.
    m_apply->setAttribute(Qt::WA_DeleteOnClose);
    m_apply->setWindowTitle(tr("Berechtigungsprüfung abschließen"));
    // Each applied change's result is recorded in the session by host:port and member id.
    connect(m_apply, &DesiredStateWindow::changeApplied, this,
            [this](const QString &hostPort, int memberId, const QString &result) {
                m_session.setResult(hostPort, memberId, result);
            });
    connect(m_apply, &DesiredStateWindow::applyEnded, this, &ReviewWindow::applyEnded);
    connect(m_apply, &QObject::destroyed, this, [this] {
        // Once the plan's window is gone, decisions may be made again.
        QTimer::singleShot(0, this, [this] {
            updateButtons();
            if (m_session.review() && !m_session.review()->isFinished())
                setStatus(tr("Nicht abgeschlossen: die Entzüge wurden nicht übernommen."));
        });
    });
    // The plan is computed by the session from the systems the window passes in, not from a fixed
    // list.
    m_apply->showPlan(tr("Entzüge der Berechtigungsprüfung %1").arg(review->id()),
                      [this](const QList<DesiredStatePlan::System> &now) {
                          return m_session.revocationPlan(now);
                      });
    m_apply->show();
    updateButtons();
    setStatus(tr("Die Entzüge werden gezeigt; \"Übernehmen\" schließt die Berechtigungsprüfung "
                 "ab."));
}

void ReviewWindow::applyEnded() {
    endReview();
    // The revocation window, if still open, is raised so its results stay in front.
    if (m_apply)
        m_apply->raise();
}

void ReviewWindow::endReview() {
    // If the session cannot finish, the review stays open and only the status tells so.
    if (!m_session.finish()) {
        setStatus(tr("Die Berechtigungsprüfung konnte nicht abgeschlossen werden."));
        return;
    }
    const Review *review = m_session.review();
    // The finish time is appended to the scope text already shown.
    ui->labelScope->setText(
        ui->labelScope->text() + QStringLiteral("; ") +
        tr("abgeschlossen %1")
            .arg(QLocale().toString(review->finished().toLocalTime(), QLocale::ShortFormat)));
    setStatus(tr("Die Berechtigungsprüfung ist abgeschlossen. Den Nachweis gibt \"Nachweis "
                 "exportieren...\"."));
    m_model->rowsChanged({});
    updateButtons();
    emit reviewFinished();
}

void ReviewWindow::exportEvidence() {
    const Review *review = m_session.review();
    if (!review)
        return;
    // The export works on its own copy of the review, taken now, so later session changes do not
    // reach it.
    const Review copy = *review;
    AccessExport::runTables(
        this, tr("Nachweis exportieren"), ReviewEvidence::title(copy),
        [copy] { return ReviewEvidence::tables(copy); },
        QStringLiteral("report=access-review review=%1").arg(copy.id()));
}

void ReviewWindow::closeEvent(QCloseEvent *event) {
    // Closing is refused while the revocations are being applied.
    if (m_apply && m_apply->isApplying()) {
        setStatus(tr("Die Entzüge werden gerade übernommen; bitte warten."));
        event->ignore();
        return;
    }
    // A failed save is reported, but the window still closes.
    if (!m_session.flush())
        setStatus(tr("Die Berechtigungsprüfung konnte nicht ganz gespeichert werden."));
    QDialog::closeEvent(event);
}
