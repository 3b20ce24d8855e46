/*
 * Runs the parsed lockwarden-ctl command and returns its exit code. verify-audit and review-status
 * go straight to their handlers. Every other command first passes through readFleet(), which
 * resolves the lock list, user and password and reads all locks into m_reader within the --timeout
 * deadline. Export, report and snapshot report unreachable systems, write their file and record an
 * audit entry in finishWrite(). Plan and apply build the same plan from the desired-state file,
 * and apply then starts one operation per system, under dual control only after the second person
 * is confirmed for every system.
 */
#include "CtlCommands.h"

#include "CtlCommandLine.h"
#include "PasswordSource.h"
#include "StatusReport.h"
#include "api/LwConstants.h"
#include "app/CommandLine.h"
#include "audit/AuditAction.h"
#include "audit/AuditLog.h"
#include "audit/AuditRecorder.h"
#include "export/CsvTableWriter.h"
#include "export/ExportFileWriter.h"
#include "export/HtmlTableWriter.h"
#include "export/OverviewDocument.h"
#include "locks/LockFleet.h"
#include "locks/LockListFile.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"
#include "ops/ApprovalCheck.h"
#include "ops/FleetReader.h"
#include "ops/OperationRunner.h"
#include "policy/DesiredStateApply.h"
#include "policy/DesiredStateFile.h"
#include "policy/DesiredStatePlan.h"
#include "policy/DesiredStateReader.h"
#include "policy/FleetPlanning.h"
#include "review/ReviewSchedule.h"
#include "review/ReviewStore.h"
#include "search/FleetAccessReport.h"
#include "settings/Configurations.h"
#include "settings/SecretString.h"
#include "util/Wait.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>
#include <unistd.h>

namespace {

// Writes UTF-8 and flushes at once, so progress lines, messages and results appear in the order
// they were written.
void toStream(FILE *stream, const QString &text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Messages go to stderr, one per line, with the program's name in front. stdout carries only the
// command's result.
void message(const QString &text) {
    toStream(stderr, QStringLiteral("lockwarden-ctl: %1\n").arg(text));
}

} // namespace

CtlCommands::CtlCommands(const CtlOptions &options) : m_options(options) {}

CtlCommands::~CtlCommands() = default;

// For example, 5 systems with 3 online give NotAllOnline, and 5 of 5 give Done. 0 online gives
// NoneReached, even when the list is empty.
int CtlCommands::fleetCode(int total, int online) {
    if (online == 0)
        return CtlCommandLine::NoneReached;
    return online < total ? CtlCommandLine::NotAllOnline : CtlCommandLine::Done;
}

int CtlCommands::run() {
    if (m_options.command == CtlOptions::VerifyAudit)
        return verifyAudit();
    if (m_options.command == CtlOptions::ReviewStatus)
        return reviewStatus();
    // readFleet() returns UsageError for bad input. On a timeout it returns ActionFailed and
    // clears m_reader. So the switch below only runs with a finished reader.
    const int read = readFleet();
    if (read == CtlCommandLine::UsageError || !m_reader)
        return read;
    switch (m_options.command) {
    case CtlOptions::Status:
        return status();
    case CtlOptions::Export:
        return exportFile();
    case CtlOptions::Report:
        return report();
    case CtlOptions::Snapshot:
        return snapshot();
    case CtlOptions::Plan:
        return plan();
    case CtlOptions::Apply:
        return apply();
    case CtlOptions::VerifyAudit:
    case CtlOptions::ReviewStatus:
        break;
    }
    // Reached only for verify-audit and review-status, which are handled above.
    return CtlCommandLine::UsageError;
}

// An empty --list means the console's own list. An empty list, or a file that is unreadable or
// names no lock, is reported and gives false. `hosts` is set only on success.
bool CtlCommands::hostSpecs(QStringList *hosts) {
    if (m_options.listFile.isEmpty()) {
        *hosts = Configurations::instance().hostList();
        if (hosts->isEmpty()) {
            message(tr("Die Schlossliste der Konsole ist leer (--list DATEI nennt eine andere)."));
            return false;
        }
        return true;
    }
    const std::optional<QStringList> read = LockListFile::readFile(m_options.listFile);
    if (!read) {
        message(tr("--list: Die Datei \"%1\" kann nicht gelesen werden.").arg(m_options.listFile));
        return false;
    }
    if (read->isEmpty()) {
        message(tr("--list: Die Datei \"%1\" enthält kein Schloss.").arg(m_options.listFile));
        return false;
    }
    *hosts = *read;
    return true;
}

int CtlCommands::readFleet() {
    QStringList hosts;
    if (!hostSpecs(&hosts))
        return CtlCommandLine::UsageError;
    // --user comes first, then the console's last login. A value of 0 or below means neither is
    // available.
    const qint64 user =
        m_options.user > 0 ? m_options.user : Configurations::instance().lastLoginId();
    if (user <= 0) {
        message(tr("--user: Keine Benutzernummer angegeben, und die Konsole hat keine "
                   "gespeichert."));
        return CtlCommandLine::UsageError;
    }
    SecretString password;
    QString error;
    if (!PasswordSource::read(m_options.passwordFile, password, &error)) {
        message(error);
        return CtlCommandLine::UsageError;
    }
    // Set only after every input check has passed, so a usage error leaves AuditLog's console user
    // unchanged.
    AuditLog::instance().setConsoleUser(user);

    // FleetReader gets the password as a plain QString copy, which is wiped right after it is
    // built. A status read asks only for counts of active lock users.
    QString login = password;
    // A status report needs the number of active lock users only, not their tables.
    m_reader = std::make_unique<FleetReader>(hosts, user, login, m_options.jobs,
                                             m_options.command == CtlOptions::Status
                                                 ? LockFleet::Reading::ActiveCount
                                                 : LockFleet::Reading::Members);
    SecretString::wipe(login);
    // Progress is shown only when stderr is a terminal, so redirected output gets no '\r' lines.
    if (::isatty(STDERR_FILENO)) {
        QObject::connect(m_reader.get(), &FleetReader::progress, [this](int settled, int total) {
            m_progressShown = true;
            // The '\r' makes each update overwrite the same line, for example "3 von 10 Schlössern
            // gelesen".
            toStream(stderr, QLatin1Char('\r') +
                                 tr("%1 von %2 Schlössern gelesen").arg(settled).arg(total));
        });
    }
    // The seconds are turned into milliseconds in qint64, so 30 seconds becomes a 30000 ms
    // deadline for the whole read.
    const bool finished = m_reader->read(QDeadlineTimer(qint64(m_options.timeoutSeconds) * 1000));
    // Ends the progress line, so the next message starts on a line of its own.
    if (m_progressShown)
        toStream(stderr, QStringLiteral("\n"));
    if (!finished) {
        message(tr("Abgebrochen."));
        m_reader.reset();
        return CtlCommandLine::ActionFailed;
    }
    return CtlCommandLine::Done;
}

// Each system that is not online is reported on stderr, with its server name in brackets when one
// is known. The return value is fleetCode over all systems.
int CtlCommands::reportUnreachable() {
    const QList<FleetReader::System> systems = m_reader->systems();
    int online = 0;
    for (const FleetReader::System &system : systems) {
        if (system.category == FleetHealth::Online) {
            ++online;
            continue;
        }
        const QString name = system.server.isEmpty()
                                 ? system.hostPort
                                 : QStringLiteral("%1 (%2)").arg(system.hostPort, system.server);
        message(tr("%1: %2").arg(name, StatusReport::stateText(system.category)));
    }
    return fleetCode(int(systems.size()), online);
}

// Offline systems get no separate messages here: the table or JSON already lists the state of
// every system.
int CtlCommands::status() {
    const QList<FleetReader::System> systems = m_reader->systems();
    int online = 0;
    for (const FleetReader::System &system : systems)
        online += system.category == FleetHealth::Online ? 1 : 0;
    if (m_options.json) {
        const QByteArray json = StatusReport::json(systems);
        // The JSON bytes are written as they are. No line end is added here.
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        std::fflush(stdout);
    } else {
        toStream(stdout, StatusReport::table(systems, QDateTime::currentDateTime()));
    }
    return fleetCode(int(systems.size()), online);
}

// The absolute path goes into the audit detail, so the entry names the file whatever the working
// directory was.
QString CtlCommands::auditedName() const {
    return QFileInfo(m_options.file).absoluteFilePath();
}

// The audit entry is recorded whether or not the file was written. The file's name goes to stdout
// only on success.
int CtlCommands::finishWrite(bool written, const QString &detail) {
    AuditRecorder::record(AuditEntry::of(AuditAction::exportWritten)
                              .withOutcome(written ? AuditAction::ok : AuditAction::failed)
                              .withDetail(detail));
    if (!written) {
        message(tr("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(m_options.file));
        return CtlCommandLine::ActionFailed;
    }
    toStream(stdout, m_options.file + QLatin1Char('\n'));
    return CtlCommandLine::Done;
}

// If no system is reachable, nothing is written. Otherwise this code (0 or 1) becomes the result
// when the write succeeds.
int CtlCommands::exportFile() {
    const int code = reportUnreachable();
    if (code == CtlCommandLine::NoneReached)
        return code;
    // Only online systems go into the export.
    const QList<ExportLockSnapshot> systems = m_reader->onlineSnapshots();
    const QList<InfoTable> tables = OverviewDocument::build(systems);
    bool written = false;
    if (m_options.format == QLatin1String("csv"))
        written = ExportFileWriter::writeText(m_options.file, CsvTableWriter::toCsv(tables));
    else if (m_options.format == QLatin1String("html"))
        written = ExportFileWriter::writeText(m_options.file, HtmlTableWriter::toHtml(tables));
    else
        written = ExportFileWriter::writePdf(m_options.file, HtmlTableWriter::toHtml(tables));
    const int result = finishWrite(written, QStringLiteral("file=%1 format=%2 systems=%3")
                                                .arg(auditedName(), m_options.format)
                                                .arg(systems.size()));
    // A failed write (4) takes precedence over the code for the online systems.
    return result != CtlCommandLine::Done ? result : code;
}

int CtlCommands::report() {
    const int code = reportUnreachable();
    if (code == CtlCommandLine::NoneReached)
        return code;
    // The report covers every system. A system counts as unreachable when it is not ready or has
    // no members, for example 2 of 7.
    const QList<ExportLockSnapshot> systems = m_reader->allSnapshots();
    int unreachable = 0;
    for (const ExportLockSnapshot &system : systems)
        unreachable += system.status.ready && system.members ? 0 : 1;
    QSaveFile file(m_options.file);
    // -1 means the file could not be opened or writing failed. cancelWriting() then makes commit()
    // fail, so QSaveFile leaves the target file as it was, and "rows=-1" goes into the audit
    // detail.
    const qint64 rows =
        file.open(QIODevice::WriteOnly) ? FleetAccessReport::writeCsv(file, systems) : -1;
    if (rows < 0)
        file.cancelWriting();
    const bool written = rows >= 0 && file.commit();
    const int result =
        finishWrite(written, QStringLiteral("file=%1 format=csv report=fleet-access systems=%2 "
                                            "unreachable=%3 rows=%4")
                                 .arg(auditedName())
                                 .arg(systems.size())
                                 .arg(unreachable)
                                 .arg(rows));
    return result != CtlCommandLine::Done ? result : code;
}

int CtlCommands::snapshot() {
    const int code = reportUnreachable();
    if (code == CtlCommandLine::NoneReached)
        return code;
    const QList<ExportLockSnapshot> systems = m_reader->onlineSnapshots();
    const DesiredStateFile::Snapshot snap = DesiredStateFile::snapshot(systems);
    // Rows that were left out are only reported. They do not change the exit code.
    if (snap.withoutPersNumber > 0)
        message(tr("%n aktive(r) Schlossbenutzer ohne Personalnummer nicht aufgenommen.", "",
                   snap.withoutPersNumber));
    if (snap.duplicates > 0)
        message(tr("%n weitere(r) Schlossbenutzer einer Person auf demselben Schloss nicht "
                   "aufgenommen.",
                   "", snap.duplicates));
    QSaveFile file(m_options.file);
    // A short write counts as a failure. commit() replaces the target only when every step before
    // it succeeded.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(snap.bytes) == snap.bytes.size() && file.commit();
    const int result =
        finishWrite(written, QStringLiteral("file=%1 format=csv snapshot=desired-state "
                                            "systems=%2 rows=%3")
                                 .arg(auditedName())
                                 .arg(systems.size())
                                 .arg(snap.rows));
    return result != CtlCommandLine::Done ? result : code;
}

// Reads the desired-state file against the systems that were read. On a read or parse error it
// prints a message and returns false, which plan() and apply() turn into UsageError.
bool CtlCommands::makePlan(QList<DesiredStatePlan::SystemPlan> *plan) {
    QFile file(m_options.file);
    if (!file.open(QIODevice::ReadOnly)) {
        message(tr("Die Datei \"%1\" kann nicht gelesen werden.").arg(m_options.file));
        return false;
    }
    const QList<DesiredStatePlan::System> systems =
        FleetPlanning::systemsOf(m_reader->fleet().systems());
    const DesiredStateReader::Result read = FleetPlanning::read(file.readAll(), systems);
    if (!read.ok()) {
        message(QStringLiteral("%1: %2").arg(m_options.file, read.error));
        return false;
    }
    *plan = DesiredStatePlan::compute(read.rows, systems, stdRights(), QDate::currentDate());
    return true;
}

// The standard rights come from the console's current settings.
StdRights CtlCommands::stdRights() {
    return Configurations::stdRightsIn(Configurations::instance().settings());
}

int CtlCommands::plan() {
    QList<DesiredStatePlan::SystemPlan> plan;
    if (!makePlan(&plan))
        return CtlCommandLine::UsageError;
    if (m_options.json) {
        const QByteArray json = DesiredStatePlan::json(plan);
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        std::fflush(stdout);
    } else {
        toStream(stdout, DesiredStatePlan::text(plan));
    }
    const DesiredStatePlan::Counts counts = DesiredStatePlan::counts(plan);
    // When the plan is not empty and every system in it is unreachable, the result is 3. An empty
    // plan gives 0.
    if (!plan.isEmpty() && counts.unreachable == plan.size())
        return CtlCommandLine::NoneReached;
    // Pending writes give 1, the "differences found" case of plan.
    return counts.writes() > 0 || counts.unreachable > 0 ? CtlCommandLine::NotAllOnline
                                                         : CtlCommandLine::Done;
}

int CtlCommands::apply() {
    QList<DesiredStatePlan::SystemPlan> plan;
    if (!makePlan(&plan))
        return CtlCommandLine::UsageError;
    const DesiredStatePlan::Counts counts = DesiredStatePlan::counts(plan);
    // As in plan(): if no system can be reached, the plan is printed and nothing is started.
    if (!plan.isEmpty() && counts.unreachable == plan.size()) {
        toStream(stdout, DesiredStatePlan::text(plan));
        return CtlCommandLine::NoneReached;
    }
    // The template's web password is given to lock users added with "Vorlage".
    const StdRights rights = Configurations::instance().readStdRights();
    // The fleet belongs to m_reader, which stays alive for the rest of this call.
    LockFleet &fleet = m_reader->fleet();
    OperationRunner runner(fleet);
    // One Line per planned write, in plan order. `result` stays empty until changeDone arrives for
    // it.
    struct Line {
        QString system;
        DesiredStatePlan::PlannedChange change;
        std::optional<DesiredStateApply::ChangeResult> result;
    };
    QList<Line> lines;
    // A system to write to: its connection, its writes, and the index in `lines` of its first
    // write.
    struct Work {
        theLwConnection *record;
        QList<DesiredStatePlan::PlannedChange> writes;
        qsizetype first;
    };
    QList<Work> work;
    for (const DesiredStatePlan::SystemPlan &system : std::as_const(plan)) {
        const QList<DesiredStatePlan::PlannedChange> writes = DesiredStatePlan::writesOf(system);
        theLwConnection *record = FleetPlanning::recordOf(fleet.systems(), system.hostPort);
        // Systems with no writes, no connection or no reach get no Line, so they do not appear in
        // the results. Unreachable ones still count through counts.unreachable.
        if (writes.isEmpty() || !record || !system.reachable)
            continue;
        work.append({record, writes, lines.size()});
        for (const DesiredStatePlan::PlannedChange &change : std::as_const(writes))
            lines.append({system.hostPort, change, std::nullopt});
    }
    // Under dual control the second person is proven at every system to be written to
    // before anything is sent.
    qint64 approver = 0;
    // The second person is asked for only when dual control applies and there is something to
    // write.
    if (Configurations::instance().dualControl(Configurations::DualApply) && !work.isEmpty()) {
        QList<theLwConnection *> affected;
        for (const Work &w : std::as_const(work))
            affected.append(w.record);
        const std::optional<qint64> approval = approve(affected);
        // m_approvalFailed was set by approve(): 2 for missing or unreadable input, 4 when the
        // check refuses.
        if (!approval)
            return m_approvalFailed;
        approver = *approval;
    }
    for (const Work &w : std::as_const(work)) {
        auto *operation = new DesiredStateApply(w.record, w.writes, rights);
        // The approver stays 0 when dual control does not apply.
        operation->setApprover(approver);
        const qsizetype first = w.first;
        // result.index is the change's position within w.writes, so adding `first` gives its Line.
        QObject::connect(operation, &DesiredStateApply::changeDone, &runner,
                         [&lines, first](const DesiredStateApply::ChangeResult &result) {
                             lines[first + result.index].result = result;
                         });
        runner.start(operation);
    }
    const int systemsWritten = int(work.size());
    message(tr("Übernommen wird: %n Änderung(en)", "", int(lines.size())) + QStringLiteral(", ") +
            tr("%n Schloss/Schlösser", "", systemsWritten));
    // There is no deadline here, and --timeout does not apply. If the wait ends by quitting, the
    // runner is given 5 seconds to shut down.
    const Wait::Result waited =
        Wait::forSignal(&runner, &OperationRunner::idle, QDeadlineTimer::Forever,
                        [&runner] { return runner.running() == 0; });
    if (waited == Wait::Quitting)
        runner.shutdown(5000);

    int failed = 0;
    int notApplied = 0;
    QJsonArray results;
    QString text;
    // A change with no result is reported as NotSent, with the code LW_RC_ABANDONED.
    for (const Line &line : std::as_const(lines)) {
        const DesiredStateApply::ChangeOutcome outcome =
            line.result ? line.result->outcome : DesiredStateApply::NotSent;
        failed += outcome == DesiredStateApply::Failed ? 1 : 0;
        // Every outcome other than Applied, including Failed and NotSent, counts as not applied.
        notApplied += outcome == DesiredStateApply::Applied ? 0 : 1;
        const int lockUser = line.result ? line.result->lockUser : line.change.lockUser;
        const int code = line.result ? line.result->code : LW_RC_ABANDONED;
        results.append(
            QJsonObject{{QStringLiteral("host"), line.system},
                        {QStringLiteral("action"), DesiredStatePlan::actionKey(line.change.action)},
                        {QStringLiteral("persNumber"), line.change.persNumber},
                        {QStringLiteral("lockUser"), lockUser},
                        {QStringLiteral("outcome"), DesiredStateApply::outcomeKey(outcome)},
                        {QStringLiteral("code"), code}});
        text += QStringLiteral("%1  %2  %3  %4: %5\n")
                    .arg(line.system, DesiredStatePlan::actionText(line.change.action))
                    .arg(tr("Personalnummer %1").arg(line.change.persNumber))
                    .arg(tr("Schlossbenutzer %1").arg(lockUser))
                    .arg(DesiredStateApply::outcomeText(outcome));
    }
    // The results are printed even after an abort, so outcomes that did arrive are shown.
    if (m_options.json) {
        const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("results"), results}})
                                    .toJson(QJsonDocument::Compact) +
                                '\n';
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        std::fflush(stdout);
    } else {
        toStream(stdout, text);
    }
    // The order of precedence: an abort or any failure gives 4, then anything not applied or
    // unreachable gives 1, and otherwise 0.
    if (waited == Wait::Quitting) {
        message(tr("Abgebrochen."));
        return CtlCommandLine::ActionFailed;
    }
    if (failed > 0)
        return CtlCommandLine::ActionFailed;
    return notApplied > 0 || counts.unreachable > 0 ? CtlCommandLine::NotAllOnline
                                                    : CtlCommandLine::Done;
}

// Both --approver and --approver-password-file are needed. The password is read only from the
// file, and its copy is wiped after the check.
std::optional<qint64> CtlCommands::approve(const QList<theLwConnection *> &affected) {
    // Reset on each call. It is raised to 4 only when the check itself refuses.
    m_approvalFailed = CtlCommandLine::UsageError;
    if (m_options.approver <= 0 || m_options.approverPasswordFile.isEmpty()) {
        message(tr("Vier-Augen-Prinzip: apply braucht --approver NUMMER und "
                   "--approver-password-file DATEI."));
        return std::nullopt;
    }
    SecretString password;
    QString error;
    if (!PasswordSource::readFile(m_options.approverPasswordFile, password, &error)) {
        message(QStringLiteral("--approver-password-file: ") + error);
        return std::nullopt;
    }
    QString login = password;
    const ApprovalCheck::Result check = ApprovalCheck::check(affected, m_options.approver, login);
    SecretString::wipe(login);
    // The check is recorded before `approved` is looked at, so refusals are recorded too.
    ApprovalCheck::record(AuditAction::desiredStateApply, int(affected.size()), m_options.approver,
                          &check);
    if (!check.approved) {
        message(tr("Nicht übernommen, die zweite Person wurde nicht bestätigt:"));
        message(check.message());
        m_approvalFailed = CtlCommandLine::ActionFailed;
        return std::nullopt;
    }
    // The approver's number is then passed to each DesiredStateApply.
    return m_options.approver;
}

int CtlCommands::verifyAudit() {
    // The files are passed on as given, and CommandLine::verifyAudit's result is the exit code.
    return CommandLine::verifyAudit(m_options.files);
}

// No lock is contacted and no password is read. The lock list only supplies the host:port keys.
int CtlCommands::reviewStatus() {
    QStringList hosts;
    if (!hostSpecs(&hosts))
        return CtlCommandLine::UsageError;
    QStringList systems;
    for (const QString &spec : std::as_const(hosts)) {
        // Each spec becomes "host:port", for example host lock1 with port 4000 gives "lock1:4000".
        const LwLoginData login = LockwardenConnection::parseHostSpec(spec);
        systems.append(QStringLiteral("%1:%2").arg(login.host).arg(login.port));
    }
    const int months = Configurations::instance().reviewIntervalMonths();
    const QList<ReviewSchedule::Due> due =
        ReviewSchedule::due(systems, ReviewStore().finishedReviews(), QDate::currentDate(), months);
    if (m_options.json) {
        QJsonArray list;
        for (const ReviewSchedule::Due &d : due) {
            // A date that is not valid, such as for a system never reviewed, is written as JSON
            // null.
            list.append(QJsonObject{
                {QStringLiteral("host"), d.hostPort},
                {QStringLiteral("lastReview"), d.lastReview.isValid()
                                                   ? QJsonValue(d.lastReview.toString(Qt::ISODate))
                                                   : QJsonValue()},
                {QStringLiteral("dueSince"), d.dueSince.isValid()
                                                 ? QJsonValue(d.dueSince.toString(Qt::ISODate))
                                                 : QJsonValue()}});
        }
        toStream(stdout,
                 QString::fromUtf8(
                     QJsonDocument(QJsonObject{{QStringLiteral("intervalMonths"), months},
                                               {QStringLiteral("systems"), int(systems.size())},
                                               {QStringLiteral("due"), list}})
                         .toJson(QJsonDocument::Compact)) +
                     QLatin1Char('\n'));
    } else {
        QString out;
        for (const ReviewSchedule::Due &d : due) {
            out += d.lastReview.isValid() ? tr("%1  zuletzt geprüft %2, fällig seit %3\n")
                                                .arg(d.hostPort, d.lastReview.toString(Qt::ISODate),
                                                     d.dueSince.toString(Qt::ISODate))
                                          : tr("%1  noch nie geprüft\n").arg(d.hostPort);
        }
        out += due.isEmpty() ? tr("Keine Berechtigungsprüfung fällig (%n Schloss/Schlösser).\n",
                                  nullptr, int(systems.size()))
                             : tr("Berechtigungsprüfung fällig: %1 von %n Schloss/Schlösser.\n",
                                  nullptr, int(systems.size()))
                                   .arg(due.size());
        toStream(stdout, out);
    }
    // 1 when any review is due, otherwise 0, as the help lists.
    return due.isEmpty() ? CtlCommandLine::Done : CtlCommandLine::NotAllOnline;
}
