/*
 * Renders the box's web interface as HTML built from the member database, the session table and
 * the raw configuration record, all held by reference. render() dispatches on path and method. The
 * login path handles both the form post and sign-in by session link, the start page is open to
 * everyone, and every other page needs a session named by the request's cookie. Each page goes
 * through frame(), which adds the shared head, styles and navigation.
 */
#include "WebPages.h"

#include "HttpRequest.h"
#include "QueryItems.h"
#include "SessionTable.h"
#include "SimDatabase.h"

namespace {

QString esc(const QString &text) {
    return text.toHtmlEscaped();
}

// Offsets past the end of the record read as 0, so a short record shows "aus" and zero values
// instead of failing.
int byteAt(const QByteArray &record, int offset) {
    return offset < record.size() ? static_cast<unsigned char>(record[offset]) : 0;
}

QString yesNo(const QByteArray &record, int offset) {
    return byteAt(record, offset) ? QStringLiteral("ein") : QStringLiteral("aus");
}

// For example, hhmm(9, 5) gives "09:05".
QString hhmm(int hour, int minute) {
    return QStringLiteral("%1:%2")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'));
}

// Header and cell texts are HTML-escaped here, so pages pass database text in raw.
QString table(const QStringList &head, const QList<QStringList> &rows) {
    QString out = QStringLiteral("<table>\n<tr>");
    for (const QString &h : head)
        out += QStringLiteral("<th>%1</th>").arg(esc(h));
    out += QStringLiteral("</tr>\n");
    for (const QStringList &row : rows) {
        out += QStringLiteral("<tr>");
        for (const QString &cell : row)
            out += QStringLiteral("<td>%1</td>").arg(esc(cell));
        out += QStringLiteral("</tr>\n");
    }
    return out + QStringLiteral("</table>\n");
}

// Only a path on this box is a valid redirect target (no scheme, no other host).
bool isLocalPath(const QByteArray &target) {
    // Accepts "/x?y" but rejects "//host", which browsers read as another host, and anything that
    // does not start with '/'. It also rejects backslashes, which some browsers treat as slashes,
    // and CR or LF, which would break the Location header.
    return target.startsWith('/') && !target.startsWith("//") && !target.contains('\\') &&
           !target.contains('\r') && !target.contains('\n');
}

const char *const dayNames[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};

} // namespace

WebPages::WebPages(const BoxSettings &settings, SimDatabase &db, SessionTable &sessions,
                   const QByteArray &record)
    : settings_(settings), db_(db), sessions_(sessions), record_(record) {}

HttpResponse WebPages::render(const HttpRequest &request) {
    const QByteArray path = request.path;
    // The login path is matched before the method check, so POST means the form and any other
    // method means a session link.
    if (path == "/login/apiLgIn.html")
        return request.method == "POST" ? loginForm(request) : loginLink(request);
    if (request.method != "GET" && request.method != "HEAD")
        return HttpResponse::text(405, "method not allowed\n");

    // find() also marks the session as used, so viewing any page moves it away from eviction.
    const bool loggedIn = sessions_.find(cookieSession(request)) != nullptr;
    if (path == "/" || path == "/index.html")
        return HttpResponse::html(200, startPage(loggedIn).toUtf8());

    // Unknown paths get 404 before the login check, so they answer the same with or without a
    // session. Known pages without a session show the login form with status 200 rather than a
    // redirect.
    QString (WebPages::*page)() = nullptr;
    if (path == "/configuration/locks.html")
        page = &WebPages::locksPage;
    else if (path == "/configuration/maindata.html")
        page = &WebPages::membersPage;
    else if (path == "/configuration/permission.html")
        page = &WebPages::permissionPage;
    else if (path == "/system/logs.html")
        page = &WebPages::logsPage;
    if (!page)
        return HttpResponse::html(404, frame(QStringLiteral("Nicht gefunden"),
                                             QStringLiteral("<p>Diese Seite gibt es nicht.</p>"))
                                           .toUtf8());
    if (!loggedIn)
        return HttpResponse::html(200, loginPage(QStringLiteral("Bitte anmelden.")).toUtf8());
    return HttpResponse::html(200, (this->*page)().toUtf8());
}

QString WebPages::cookieSession(const HttpRequest &request) const {
    // Only headers named exactly "cookie" are read. Within them, the first ';'-separated item that
    // starts with the cookie name wins, and its value is taken as Latin-1.
    const QByteArray prefix = QByteArray(CookieName) + '=';
    for (const auto &header : request.headers) {
        if (header.first != "cookie")
            continue;
        for (QByteArray part : header.second.split(';')) {
            part = part.trimmed();
            if (part.startsWith(prefix))
                return QString::fromLatin1(part.mid(prefix.size()));
        }
    }
    return {};
}

HttpResponse WebPages::loggedInRedirect(const QString &session, const QByteArray &target) const {
    // A target that isLocalPath() rejects becomes "/". The cookie covers all paths of this host,
    // is hidden from scripts by HttpOnly, and with SameSite=Lax goes only with same-site requests
    // and top-level navigations.
    HttpResponse r = HttpResponse::redirect(isLocalPath(target) ? target : QByteArray("/"));
    r.headers.append({"Set-Cookie", QByteArray(CookieName) + '=' + session.toLatin1() +
                                        "; Path=/; HttpOnly; SameSite=Lax"});
    return r;
}

HttpResponse WebPages::loginLink(const HttpRequest &request) {
    // A GET such as /login/apiLgIn.html?session=ID&redirect=/system/logs.html turns an existing
    // session id into the cookie; an unknown or empty id shows the login page instead.
    const QueryItems items(request.query);
    const QString session = items.value(QStringLiteral("session"));
    if (!sessions_.find(session))
        return HttpResponse::html(
            200, loginPage(QStringLiteral("Die Sitzung ist ungültig. Bitte anmelden.")).toUtf8());
    return loggedInRedirect(session, items.value(QStringLiteral("redirect")).toUtf8());
}

HttpResponse WebPages::loginForm(const HttpRequest &request) {
    const QueryItems form(request.body);
    bool ok = false;
    // identnr is trimmed and must parse as a 64-bit number. A parse failure and every nonzero
    // checkLogin code give the same message, so the page does not reveal which check failed.
    const qint64 persNumber = form.value(QStringLiteral("identnr")).trimmed().toLongLong(&ok);
    qint64 memberId = 0;
    if (!ok || db_.checkLogin(persNumber, form.value(QStringLiteral("password")), &memberId) != 0)
        return HttpResponse::html(
            200, loginPage(QStringLiteral("Benutzernummer oder Passwort falsch.")).toUtf8());
    // Every successful form login creates a new session, which may push out the least recently
    // used one when the table is full.
    return loggedInRedirect(sessions_.create(memberId), "/");
}

QString WebPages::frame(const QString &title, const QString &body) const {
    // The three-argument arg() fills %1, %2 and %3 in one pass, so a % sign inside the title or
    // server name is not replaced again. The title fills both <title> and <h1>, and body is
    // inserted without escaping.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\">"
               "<title>%1 – %2</title><style>body{font-family:sans-serif;margin:2em}"
               "table{border-collapse:collapse}td,th{border:1px solid #999;padding:2px 8px}"
               "th{background:#ddd}nav a{margin-right:1em}</style></head>\n<body>\n"
               "<nav><a href=\"/\">Start</a><a href=\"/configuration/locks.html\">"
               "Konfiguration</a><a href=\"/configuration/maindata.html\">Benutzer</a>"
               "<a href=\"/configuration/permission.html\">Wochenprogramme</a>"
               "<a href=\"/system/logs.html\">Protokoll</a></nav>\n<h1>%1</h1>\n"
               "<p class=\"box\">%2</p>\n%3</body></html>\n")
        .arg(esc(title), esc(settings_.serverName), body);
}

QString WebPages::loginPage(const QString &message) const {
    return frame(QStringLiteral("Anmeldung"),
                 QStringLiteral("<p>%1</p>\n").arg(esc(message)) + loginFormHtml());
}

QString WebPages::startPage(bool loggedIn) {
    const QString body =
        QStringLiteral("<p>Netzwerkbox des Schlosssystems „%1“ mit %2 Schlössern.</p>\n")
            .arg(esc(settings_.serverName))
            .arg(settings_.locks);
    return frame(QStringLiteral("Übersicht"),
                 body + (loggedIn ? QStringLiteral("<p>Angemeldet.</p>\n") : loginFormHtml()));
}

QString WebPages::loginFormHtml() {
    return QStringLiteral("<form method=\"post\" action=\"/login/apiLgIn.html\">"
                          "<label>Benutzernummer <input name=\"identnr\"></label> "
                          "<label>Passwort <input type=\"password\" name=\"password\"></label> "
                          "<button type=\"submit\">Anmelden</button></form>\n");
}

QString WebPages::locksPage() {
    // These settings come from fixed offsets in the record: two 16-byte Latin-1 texts trimmed of
    // spaces, single flag bytes shown as ein or aus, and two single-byte numbers.
    QList<QStringList> settings{
        {QStringLiteral("Anzeige"), QString::fromLatin1(record_.mid(26, 16)).trimmed()},
        {QStringLiteral("Service-Telefon"), QString::fromLatin1(record_.mid(47, 16)).trimmed()},
        {QStringLiteral("Vier-Augen-Öffnung"), yesNo(record_, 1)},
        {QStringLiteral("Vier-Augen-Konfiguration"), yesNo(record_, 2)},
        {QStringLiteral("Zwangsreihenfolge"), yesNo(record_, 3)},
        {QStringLiteral("Automatisches Schließen"), yesNo(record_, 5)},
        {QStringLiteral("Code beim Schließen"), yesNo(record_, 6)},
        {QStringLiteral("Sommerzeit"), yesNo(record_, 7)},
        {QStringLiteral("Stiller Alarm"), yesNo(record_, 9)},
        {QStringLiteral("Trivialcode-Prüfung"), yesNo(record_, 15)},
        {QStringLiteral("Wochenprogramm"), yesNo(record_, 16)},
        {QStringLiteral("Personalnummern"), yesNo(record_, 19)},
        {QStringLiteral("Code-Alter (Tage)"), QString::number(byteAt(record_, 42))},
        {QStringLiteral("Alarmverzögerung"), QString::number(byteAt(record_, 449))},
    };
    QList<QStringList> locks;
    for (int lock = 0; lock < settings_.locks; ++lock) {
        // Counts the distinct active members who hold any right on this lock, meaning RIGHTID from
        // 100 × lock to 100 × lock + 99; for the second lock that is 100 to 199.
        const SqlResult users = db_.exec(
            QStringLiteral("SELECT COUNT(DISTINCT R.MEMBERS_ID) FROM RIGHTS R JOIN MEMBERS M ON "
                           "M.ID = R.MEMBERS_ID WHERE M.ACTIVE <> 0 AND R.RIGHTID >= ? AND "
                           "R.RIGHTID < ?"),
            {100 * lock, 100 * lock + 100});
        // For each lock, two delay bytes are read at 443 + lock and 446 + lock; a failed count
        // shows 0.
        locks.append({QString::number(lock + 1), QString::number(byteAt(record_, 443 + lock)),
                      QString::number(byteAt(record_, 446 + lock)),
                      users.rows.isEmpty() ? QStringLiteral("0") : users.rows.first().value(0)});
    }
    return frame(QStringLiteral("Konfiguration"),
                 table({QStringLiteral("Einstellung"), QStringLiteral("Wert")}, settings) +
                     QStringLiteral("<h2>Schlösser</h2>\n") +
                     table({QStringLiteral("Schloss"), QStringLiteral("Öffnungsverzögerung"),
                            QStringLiteral("Freigabezeit"), QStringLiteral("Benutzer")},
                           locks));
}

QString WebPages::membersPage() {
    const SqlResult members = db_.exec(QStringLiteral(
        "SELECT ID, LOCKUSER, LASTNAME, FIRSTNAME, TITLE, PERSNUMBER, ACTIVE FROM MEMBERS "
        "ORDER BY LOCKUSER, ID"));
    const SqlResult rights =
        db_.exec(QStringLiteral("SELECT MEMBERS_ID, RIGHTID FROM RIGHTS ORDER BY RIGHTID"));
    // Rights are grouped by lock index (RIGHTID / 100, clamped to 0..2) and then by member ID
    // text, and each is shown as RIGHTID % 100, so 207 becomes "7" under lock 3. Ordering by
    // RIGHTID keeps each list ascending.
    QHash<QString, QStringList> perLock[3];
    for (const QStringList &r : rights.rows) {
        const int id = r.value(1).toInt();
        const int lock = std::clamp(id / 100, 0, 2);
        perLock[lock][r.value(0)].append(QString::number(id % 100));
    }
    QStringList head{QStringLiteral("Benutzer-Nr."),   QStringLiteral("Name"),
                     QStringLiteral("Vorname"),        QStringLiteral("Titel"),
                     QStringLiteral("Personalnummer"), QStringLiteral("Aktiv")};
    for (int lock = 0; lock < settings_.locks; ++lock)
        head.append(QStringLiteral("Rechte Schloss %1").arg(lock + 1));
    QList<QStringList> rows;
    for (const QStringList &m : members.rows) {
        QStringList row{
            m.value(1), m.value(2),
            m.value(3), m.value(4),
            m.value(5), m.value(6).toInt() ? QStringLiteral("ja") : QStringLiteral("nein")};
        for (int lock = 0; lock < settings_.locks; ++lock)
            row.append(perLock[lock].value(m.value(0)).join(QLatin1Char(' ')));
        rows.append(row);
    }
    return frame(QStringLiteral("Benutzer"), table(head, rows));
}

QString WebPages::permissionPage() {
    QStringList head{QStringLiteral("Programm")};
    for (const char *d : dayNames)
        head.append(QString::fromLatin1(d));
    QList<QStringList> rows;
    for (int p = 0; p < 5; ++p) {
        QStringList row{QString::number(p + 1)};
        for (int d = 0; d < 7; ++d) {
            // Each of the 5 programs has 7 days of 4 bytes starting at offset 99: start minute,
            // start hour, end minute and end hour. Program 2 on Wednesday starts at 99 + 28 + 8 =
            // 135. If all four bytes are zero, the cell shows a dash.
            const int o = 99 + 28 * p + 4 * d;
            const int sm = byteAt(record_, o), sh = byteAt(record_, o + 1);
            const int em = byteAt(record_, o + 2), eh = byteAt(record_, o + 3);
            row.append(sm || sh || em || eh ? hhmm(sh, sm) + QStringLiteral("–") + hhmm(eh, em)
                                            : QStringLiteral("–"));
        }
        rows.append(row);
    }
    QList<QStringList> special;
    for (int i = 0; i < 30; ++i) {
        // Special days are 30 entries of 4 bytes starting at offset 323, and a zero first byte
        // marks an unused entry. An entry shows day.month, with the month being the second byte
        // plus one. It shows "jährlich" when the fourth byte is set, and otherwise 1900 plus the
        // third byte as the year.
        const int o = 323 + 4 * i;
        if (byteAt(record_, o) == 0)
            continue;
        special.append(
            {QStringLiteral("%1.%2.").arg(byteAt(record_, o)).arg(byteAt(record_, o + 1) + 1),
             byteAt(record_, o + 3) ? QStringLiteral("jährlich")
                                    : QString::number(1900 + byteAt(record_, o + 2))});
    }
    return frame(QStringLiteral("Wochenprogramme"),
                 table(head, rows) + QStringLiteral("<h2>Sondertage</h2>\n") +
                     table({QStringLiteral("Tag"), QStringLiteral("Wiederholung")}, special));
}

QString WebPages::logsPage() {
    // Each log shows its newest 200 rows, highest SEQ first. The rows go to table() as returned,
    // so stored SQL text is escaped there.
    const SqlResult releases = db_.exec(QStringLiteral(
        "SELECT SEQ, LOCKUSER, TIMESTAMP, RC FROM RELEASES ORDER BY SEQ DESC LIMIT 200"));
    const SqlResult commands = db_.exec(
        QStringLiteral("SELECT SEQ, DVCMD, USERID FROM COMMANDS ORDER BY SEQ DESC LIMIT 200"));
    const SqlResult changes = db_.exec(QStringLiteral(
        "SELECT SEQ, SQLTEXT, RIGHTSCHANGED, RC FROM CHANGES ORDER BY SEQ DESC LIMIT 200"));
    return frame(
        QStringLiteral("Protokoll"),
        QStringLiteral("<h2>Fernfreigaben</h2>\n") +
            table({QStringLiteral("Nr."), QStringLiteral("Benutzer-Nr."),
                   QStringLiteral("Zeitstempel"), QStringLiteral("Ergebnis")},
                  releases.rows) +
            QStringLiteral("<h2>Steuerbefehle</h2>\n") +
            table({QStringLiteral("Nr."), QStringLiteral("Befehl"), QStringLiteral("Benutzer")},
                  commands.rows) +
            QStringLiteral("<h2>Datenbankänderungen</h2>\n") +
            table({QStringLiteral("Nr."), QStringLiteral("Anweisung"),
                   QStringLiteral("Rechte geändert"), QStringLiteral("Ergebnis")},
                  changes.rows));
}
