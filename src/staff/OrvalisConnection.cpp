/*
 * Sends one of three fixed SELECT statements to the staff directory's SQL page over HTTP and fills
 * the matching container from the answer. Each load sets pendingQuery, clears its container, calls
 * sendSql() and then waitForResult(), which turns the event loop until pendingQuery is back at
 * QueryNone or the limit passes. sqlFinished() accepts only the reply still held in `reply` and
 * hands the page to gotSQLResult(), which picks the row converter by pendingQuery. A newer query,
 * a timeout or destruction disconnects and aborts the outstanding reply, so a late answer never
 * fills another query's container.
 */
#include "OrvalisConnection.h"

#include "settings/Configurations.h"
#include "staff/OrvalisPageParser.h"
#include "staff/OrvalisRowConverter.h"
#include "util/Utils.h"
#include "util/Wait.h"

#include <QLoggingCategory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcStaff, "lw.staff", QtWarningMsg)

namespace {

constexpr int QueryLimitSeconds = 60;

// Percent-encodes every byte outside the unreserved set, so a statement reaches the page
// unchanged whatever it contains ('+', '&', '=', '#', '%', ';', quotes, umlauts).
QByteArray queryValue(const QString &value) {
    return QUrl::toPercentEncoding(value);
}

} // namespace

OrvalisConnection::OrvalisConnection(const QString &host) : host(host) {}

OrvalisConnection::~OrvalisConnection() {
    // Disconnecting before abort() keeps the finished() signal that abort() can emit from reaching
    // sqlFinished() on an object being destroyed.
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        reply = nullptr;
    }
}

QList<OrvalisRole> *OrvalisConnection::loadRoles() {
    // pendingQuery is set before sendSql(): an invalid host makes sendSql() call finishQuery() at
    // once, and waitForResult() then returns false with the container still empty.
    pendingQuery = QueryRoles;
    staffRoles.clear();
    sendSql(QStringLiteral("SELECT ID, NAME, PARENT FROM ROLES WHERE ACTIVE = 1 ORDER BY PARENT"));
    waitForResult(QueryLimitSeconds);
    return &staffRoles;
}

QHash<int, OrvalisMember> *OrvalisConnection::loadMembers() {
    pendingQuery = QueryMembers;
    staffMembers.clear();
    sendSql(QStringLiteral("SELECT LASTNAME, FIRSTNAME, TITLE, ID, ONEOPEN, ACTIVE, PERSNUMBER "
                           "FROM MEMBERS WHERE ACTIVE = 1"));
    waitForResult(QueryLimitSeconds);
    return &staffMembers;
}

QHash<int, QList<int>> *OrvalisConnection::loadMemberRights() {
    pendingQuery = QueryMemberRights;
    memberRights.clear();
    sendSql(QStringLiteral("SELECT MEMBERS_ID, ROLES_ID FROM MEMBERRIGHTS"));
    waitForResult(QueryLimitSeconds);
    return &memberRights;
}

void OrvalisConnection::sendSql(const QString &statement) {
    if (reply) {
        // The answer to an earlier query is no longer wanted.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        reply = nullptr;
    }
    QUrl url(QStringLiteral("http://") + host + QStringLiteral("/system/sql.jsp"));
    const QByteArray query =
        "limit=0&auth=" + queryValue(Configurations::instance().orvalisAuth()) +
        "&sqlTxt=" + queryValue(statement);
    // Both values are already percent-encoded, so the query is plain ASCII and StrictMode leaves
    // it as it is; a '+' in the statement travels as "%2B" and is not read as a space.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        qCWarning(lcStaff, "staff directory host is not a valid address");
        finishQuery();
        return;
    }
    reply = manager.get(QNetworkRequest(url));
    connect(reply, &QNetworkReply::finished, this, &OrvalisConnection::sqlFinished);
}

bool OrvalisConnection::waitForResult(int seconds) {
    if (pendingQuery == QueryNone) {
        return false;
    }
    // sqlFinished() ends the wait as soon as the answer is handled. The client is not deleted
    // while it waits (the staff branch refuses a new load or a removal during a load).
    m_answered.until(QDeadlineTimer(Utils::scaledMs(qint64(seconds) * 1000)),
                     [this] { return pendingQuery == QueryNone; });
    const bool stillPending = pendingQuery != QueryNone;
    if (stillPending && reply) {
        // Too late now: an answer arriving later must not fill a container of another query.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
        reply = nullptr;
    }
    return stillPending;
}

void OrvalisConnection::sqlFinished() {
    QNetworkReply *finished = qobject_cast<QNetworkReply *>(sender());
    // A reply that is not the current one only gets deleted; its answer belongs to no pending
    // query.
    if (!finished || finished != reply) {
        if (finished) {
            finished->deleteLater();
        }
        return;
    }
    // Cleared first so that a later sendSql() does not abort a reply that has already finished;
    // deleteLater() keeps it readable until control returns to the event loop.
    reply = nullptr;
    finished->deleteLater();

    // A reply without an HTTP status, such as a refused connection, yields 0 here and counts as
    // failed.
    const int status = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (finished->error() != QNetworkReply::NoError || status != 200) {
        qCInfo(lcStaff, "staff directory request failed: network error %d, HTTP status %d",
               int(finished->error()), status);
        finishQuery();
        return;
    }
    page = finished->readAll();
    gotSQLResult();
    page.clear();
    finishQuery();
}

void OrvalisConnection::gotSQLResult() {
    // Starts at PageOk so that a reply arriving with no query pending logs nothing.
    int result = OrvalisPageParser::PageOk;
    int skipped = 0;
    switch (pendingQuery) {
    case QueryMembers:
        result = OrvalisRowConverter::readMembers(page, &staffMembers, &skipped);
        break;
    case QueryRoles:
        result = OrvalisRowConverter::readRoles(page, &staffRoles, &skipped);
        break;
    case QueryMemberRights:
        result = OrvalisRowConverter::readMemberRights(page, &memberRights, &skipped);
        break;
    default:
        break;
    }
    if (result != OrvalisPageParser::PageOk) {
        qCInfo(lcStaff, "staff directory page without result area");
    } else if (skipped > 0) {
        qCInfo(lcStaff, "staff directory page: %d malformed rows skipped", skipped);
    }
    pendingQuery = QueryNone;
}

void OrvalisConnection::finishQuery() {
    // Reset before notify() so that the wait's condition already holds when it wakes.
    pendingQuery = QueryNone;
    m_answered.notify();
}
