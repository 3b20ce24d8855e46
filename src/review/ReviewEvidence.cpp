/*
 * Builds an access review's evidence as two InfoTables: a plain two-column summary of who
 * reviewed, when, the counts, the scope and the audit trail's hash, then a decisions table with a
 * header row and one line for each review row. Counts come from Review::counts(), rights texts
 * from Review::rightsText(), and every stored UTC time is shown in local time.
 */
#include "ReviewEvidence.h"

#include <QLocale>

namespace {

// An invalid time, such as an unfinished review or an undecided row, gives an empty cell instead
// of a text.
QString localTime(const QDateTime &time) {
    return time.isValid()
               ? QLocale().toString(time.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm:ss"))
               : QString();
}

InfoCell text(const QString &value) {
    return InfoCell::textCell(value);
}

} // namespace

QString ReviewEvidence::title(const Review &review) {
    return tr("Berechtigungsprüfung %1").arg(review.id());
}

// Eleven columns; tables() reserves and fills eleven cells per row in this order, so the two must
// change together.
QList<InfoCell> ReviewEvidence::header() {
    return {
        text(tr("Schloss")),          text(tr("Personalnummer")),   text(tr("Name")),
        text(tr("Benutzernummer")),   text(tr("Rechte Schloss 1")), text(tr("Rechte Schloss 2")),
        text(tr("Rechte Schloss 3")), text(tr("Entscheidung")),     text(tr("Kommentar")),
        text(tr("Entschieden am")),   text(tr("Ergebnis"))};
}

QList<InfoTable> ReviewEvidence::tables(const Review &review) {
    InfoTable summary;
    summary.backgroundColour = QStringLiteral("#ffffff");
    const Review::Counts counts = review.counts();
    summary.appendRow({text(tr("Berechtigungsprüfung")), text(review.id())});
    summary.appendRow({text(tr("Prüfer")), text(tr("Benutzernummer %1, Betriebssystem-Benutzer %2")
                                                    .arg(review.reviewer())
                                                    .arg(review.osUser()))});
    summary.appendRow({text(tr("Beginn")), text(localTime(review.started()))});
    // An unfinished review says so instead of leaving the cell empty.
    summary.appendRow({text(tr("Ende")), text(review.isFinished() ? localTime(review.finished())
                                                                  : tr("nicht abgeschlossen"))});
    // Decided rows of all rows, such as "8 von 10".
    summary.appendRow(
        {text(tr("Geprüft")), text(tr("%1 von %2").arg(counts.decided).arg(counts.total))});
    summary.appendRow({text(tr("Bestätigt")), InfoCell::numberCell(counts.confirmed)});
    summary.appendRow({text(tr("Zugang entzogen")), InfoCell::numberCell(counts.revoked)});
    summary.appendRow({text(tr("Rechte entzogen")), InfoCell::numberCell(counts.revokedRights)});
    for (const ReviewSystem &system : review.systems()) {
        const QString name = system.server.isEmpty()
                                 ? system.hostPort
                                 : QStringLiteral("%1 (%2)").arg(system.hostPort, system.server);
        // An unread system shows "nicht erreichbar" instead of a count; the count uses the
        // translator's plural form.
        summary.appendRow({text(tr("Umfang")), text(name + QStringLiteral(": ") +
                                                    (system.read ? tr("%n Schlossbenutzer", nullptr,
                                                                      int(system.rows.size()))
                                                                 : tr("nicht erreichbar")))});
    }
    // The stored hash bytes are shown as Latin-1 text; an empty hash reads "nicht ermittelt".
    summary.appendRow(
        {text(tr("Letzter Hash des Prüfpfads")),
         text(review.trailHash().isEmpty() ? tr("nicht ermittelt")
                                           : QString::fromLatin1(review.trailHash()))});

    InfoTable decisions;
    decisions.headerRow = true;
    decisions.alternateRows = true;
    decisions.appendRow(header());
    for (const ReviewSystem &system : review.systems()) {
        // Here the server name replaces the address when known, while the summary shows both.
        const QString name = system.server.isEmpty() ? system.hostPort : system.server;
        for (const ReviewRow &row : system.rows) {
            const LockMember &m = row.member;
            QString decision = Review::decisionText(row.decision);
            // Example: "Rechte entziehen: 1:2 2:10 (geändert seit Beginn)" for a changed row whose
            // rights were revoked.
            if (row.decision == ReviewRow::RevokeRights)
                decision += QStringLiteral(": ") + Review::rightsPairs(row.revoked);
            if (row.changedSinceStart)
                decision += QStringLiteral(" (") + tr("geändert seit Beginn") + QLatin1Char(')');
            QList<InfoCell> cells;
            cells.reserve(11);
            cells << text(name) << InfoCell::numberCell(m.persNumber, InfoCell::AlignDefault)
                  << text(m.firstName.isEmpty() ? m.lastName
                                                : m.lastName + QStringLiteral(", ") + m.firstName)
                  << InfoCell::numberCell(m.lockUser, InfoCell::AlignDefault);
            // Columns for locks beyond the system's count stay empty: a one-lock system leaves
            // columns 2 and 3 blank.
            for (int lock = 1; lock <= 3; ++lock)
                cells << text(lock <= system.locks ? Review::rightsText(m, lock) : QString());
            // The result is what setResult() recorded; it stays empty until the apply reports
            // back.
            cells << text(decision) << text(row.comment) << text(localTime(row.decidedAt))
                  << text(row.result);
            decisions.appendRow(cells);
        }
    }
    return {summary, decisions};
}
