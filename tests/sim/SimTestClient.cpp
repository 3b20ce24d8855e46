#include "SimTestClient.h"

#include "LockboxSim.h"

#include <QEventLoop>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

// Guard against a hanging test only; replies of the stand-in take milliseconds.
constexpr int ReplyGuardMs = 20000;

} // namespace

// Compares names without regard to case and returns the first matching header's value, or an empty
// array when none matches.
QByteArray SimAnswer::header(const QByteArray &name) const {
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

SimTestClient::SimTestClient(bool tls, quint16 port, const QString &certificate)
    : tls_(tls), port_(port) {
    // With TLS, the simulator's self-signed certificate is the only error each reply in run is
    // told to ignore.
    if (tls)
        expectedErrors_ = {
            QSslError(QSslError::SelfSignedCertificate, LockboxSim::certificate(certificate))};
    // Replies stay alive after finishing so run can read them. run schedules their deletion
    // itself.
    manager_.setAutoDeleteReplies(false);
}

// Percent-encodes every reserved character, so &, = or ? inside a value cannot split the query.
QByteArray SimTestClient::encode(const QString &value) {
    return QUrl::toPercentEncoding(value);
}

QByteArray SimTestClient::baseUrl() const {
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + QByteArray::number(port_);
}

// With no items, the bare path is sent without a session. Otherwise session always comes first,
// e.g. items cmd=11 give "/lockwarden2.api?session=<encoded>&cmd=11".
SimAnswer SimTestClient::api(const Items &items) {
    QByteArray path = "/lockwarden2.api";
    if (!items.isEmpty()) {
        path += "?session=" + encode(session);
        for (const auto &item : items)
            path += '&' + encode(item.first) + '=' + encode(item.second);
    }
    return get(path);
}

SimAnswer SimTestClient::get(const QByteArray &pathAndQuery, bool followRedirects) {
    QNetworkRequest request(QUrl::fromEncoded(baseUrl() + pathAndQuery, QUrl::StrictMode));
    // NoLessSafeRedirectPolicy follows redirects that do not drop from https to http. The manual
    // policy hands the 3xx reply to the caller.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                         : QNetworkRequest::ManualRedirectPolicy);
    return run(manager_.get(request));
}

SimAnswer SimTestClient::post(const QByteArray &path, const QByteArray &form) {
    QNetworkRequest request(QUrl::fromEncoded(baseUrl() + path, QUrl::StrictMode));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    // POST never follows redirects, so the caller sees the status and its headers.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    return run(manager_.post(request, form));
}

SimAnswer SimTestClient::run(QNetworkReply *reply) {
    // Ignoring is set right after the reply is created, before the handshake can report the error.
    if (tls_)
        reply->ignoreSslErrors(expectedErrors_);
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    // Abort makes the reply emit finished, which ends the loop, and the answer then carries an
    // error.
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    guard.start(ReplyGuardMs);
    // A reply that has already finished will not emit finished again, so exec would only return
    // when the guard fires.
    if (!reply->isFinished())
        loop.exec();

    SimAnswer a;
    a.error = reply->error();
    // A reply without an HTTP status, such as a refused connection, gives status 0.
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.body = reply->readAll();
    a.headers = reply->rawHeaderPairs();
    reply->deleteLater();

    // Depth 1 is the root, and depth 2 elements become keys whose text pieces are concatenated. A
    // repeated key restarts empty, so the last one wins, and text deeper down is ignored.
    QXmlStreamReader xml(a.body);
    int depth = 0;
    QString current;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1)
                a.root = xml.name().toString();
            else if (depth == 2)
                current = xml.name().toString(), a.values.insert(current, QString());
        } else if (t == QXmlStreamReader::Characters && depth == 2) {
            a.values[current] += xml.text().toString();
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // An empty or non-XML body has no root and counts as not well formed.
    a.wellFormed = !xml.hasError() && !a.root.isEmpty();
    return a;
}

int SimTestClient::login(qint64 userNumber, const QString &password) {
    // Clearing first sends the credentials with an empty session and leaves no stale session after
    // a failed login.
    session.clear();
    const SimAnswer a = api({{QStringLiteral("password"), password},
                             {QStringLiteral("identnr"), QString::number(userNumber)},
                             {QStringLiteral("cmd"), QStringLiteral("11")}});
    bool ok = false;
    const int rc = a.value(QStringLiteral("rc")).toInt(&ok);
    if (ok && rc == 0)
        session = a.value(QStringLiteral("session"));
    // -1 when rc is missing or not a number.
    return ok ? rc : -1;
}

QList<QStringList> SimTestClient::parseRows(const QString &fragment, bool *ok) {
    QList<QStringList> rows;
    // Wrapping in a data element lets several row elements parse as one document. Depth 2 is a row
    // and depth 3 a cell, e.g. "<r><c>a</c><c>b</c></r>" gives [["a","b"]].
    QXmlStreamReader xml(QStringLiteral("<data>") + fragment + QStringLiteral("</data>"));
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2)
                rows.append(QStringList());
            else if (depth == 3)
                rows.last().append(QString());
        } else if (t == QXmlStreamReader::Characters && depth == 3) {
            rows.last().last() += xml.text().toString();
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    *ok = !xml.hasError();
    return rows;
}

bool SimTestClient::select(const QString &sql, QList<QStringList> *rows, int *pages) {
    rows->clear();
    if (pages)
        *pages = 0;
    const SimAnswer q = api({{QStringLiteral("query"), sql},
                             {QStringLiteral("cmd"), QStringLiteral("8")},
                             {QStringLiteral("dbcmd"), QStringLiteral("1")}});
    // dbcmd 1 submits the query, and only an rc of exactly "0" goes on to paging.
    if (q.value(QStringLiteral("rc")) != QLatin1String("0"))
        return false;
    // The cap ends with false if the server never reports finished.
    for (int guard = 0; guard < 100000; ++guard) {
        const SimAnswer page = api({{QStringLiteral("cmd"), QStringLiteral("8")},
                                    {QStringLiteral("dbcmd"), QStringLiteral("2")}});
        if (!page.wellFormed || page.value(QStringLiteral("rc")) != QLatin1String("0"))
            return false;
        if (pages)
            ++*pages;
        bool ok = false;
        *rows += parseRows(page.value(QStringLiteral("data")), &ok);
        if (!ok)
            return false;
        const QString finished = page.value(QStringLiteral("finished"));
        // finished must be exactly "1" or "0". Any other value fails, and rows gathered so far
        // stay in *rows.
        if (finished == QLatin1String("1"))
            return true;
        if (finished != QLatin1String("0"))
            return false;
    }
    return false;
}

int SimTestClient::change(const QString &sql, int rightsChanged) {
    Items items{{QStringLiteral("query"), sql},
                {QStringLiteral("cmd"), QStringLiteral("8")},
                {QStringLiteral("dbcmd"), QStringLiteral("3")}};
    // rightsChanged is sent only when positive.
    if (rightsChanged > 0)
        items.append({QStringLiteral("rightsChanged"), QString::number(rightsChanged)});
    bool ok = false;
    const int rc = api(items).value(QStringLiteral("rc")).toInt(&ok);
    return ok ? rc : -1;
}
