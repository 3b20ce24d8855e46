/*
 * Routes each request a box receives. The API path goes to ApiCommands, with the active FaultPlan
 * bent into the reply. Paths under /lwsim/ are the test control endpoint, and all other paths go
 * to WebPages. The configuration record is built from the settings at construction and rebuilt
 * whenever /lwsim/config changes them. BoxAnswer tells the connection whether to send the
 * response, delay it, stay silent or drop the connection.
 */
#include "LockboxBox.h"

#include "ConfigRecord.h"
#include "HttpRequest.h"
#include "MemberSeeder.h"
#include "QueryItems.h"

// commands_ and pages_ are declared after settings_, db_, sessions_ and record_, so those are
// already constructed when handed over. db_ gets a string made from the box index.
LockboxBox::LockboxBox(const BoxSettings &settings)
    : settings_(settings), db_(QStringLiteral("lockbox-%1").arg(settings.index)),
      record_(ConfigRecord::build(settings)), commands_(settings_, db_, sessions_, record_),
      pages_(settings_, db_, sessions_, record_) {}

bool LockboxBox::open(QString *error) {
    if (!db_.open(settings_.dbPath, error))
        return false;
    // Seeding runs only when db_ reports empty, so a database that has content is left as it is.
    if (db_.isEmpty())
        return MemberSeeder::seed(db_, settings_, error);
    return true;
}

BoxAnswer LockboxBox::handle(const HttpRequest &request, bool loopbackPeer) {
    // The match is exact. A query does not affect it, since path excludes the query, but a
    // trailing slash does.
    if (request.path == "/lockwarden2.api")
        return handleApi(request);
    BoxAnswer answer;
    if (request.path.startsWith("/lwsim/"))
        answer.response = handleControl(request, loopbackPeer);
    else
        answer.response = pages_.render(request);
    return answer;
}

BoxAnswer LockboxBox::handleApi(const HttpRequest &request) {
    BoxAnswer answer;
    if (request.method != "GET" && request.method != "HEAD") {
        answer.response = HttpResponse::text(405, "the API answers GET only\n");
        return answer;
    }
    // Counted after the method check, so a 405 does not raise the count, while a faulted request
    // does.
    ++apiRequests_;
    const QueryItems items(request.query);
    const int cmd = ApiCommands::commandOf(items, request.hasQuery);
    // A fault limited to another command number gives None here, and the request runs normally.
    const FaultPlan::Mode fault = fault_.modeFor(cmd);
    // A request that is never answered, dropped or answered with garbage is not carried out.
    if (fault == FaultPlan::NoReply) {
        answer.kind = BoxAnswer::Silent;
        return answer;
    }
    if (fault == FaultPlan::Drop) {
        answer.kind = BoxAnswer::Drop;
        return answer;
    }
    if (fault == FaultPlan::Garbage) {
        // The body keeps the default XML content type and status 200.
        answer.response.body = "Interner Fehler 0x1F & <apInterface><rc>0</rc";
        return answer;
    }
    ApiReply reply = commands_.run(items, cmd, fault_);
    // The broken row is appended only to a reply that has a "finished" item and non-empty data.
    if (fault == FaultPlan::BadRows && reply.contains(QStringLiteral("finished")) &&
        !reply.value(QStringLiteral("data")).isEmpty()) {
        // A page of rows whose fragment breaks off in the middle of a row.
        reply.replace(QStringLiteral("data"),
                      reply.value(QStringLiteral("data")) + QStringLiteral("<row><c>"));
    } else if (fault == FaultPlan::NoRc) {
        reply.remove(QStringLiteral("rc"));
    } else if (fault == FaultPlan::Huge) {
        // Adds paddingBytes 'x' characters as an extra item, so huge=1048576 adds 1 MiB of text.
        reply.add(QStringLiteral("padding"), QString(fault_.paddingBytes(), QLatin1Char('x')));
    }
    // WrongRoot changes only the root element's name; the reply items stay the same.
    answer.response.body = reply.toXml(fault == FaultPlan::WrongRoot ? "lwReply" : "apInterface");
    // The full reply is already built; HttpConnection delays only its sending.
    if (fault == FaultPlan::Slow)
        answer.delayMs = fault_.delayMs();
    return answer;
}

HttpResponse LockboxBox::handleControl(const HttpRequest &request, bool loopbackPeer) {
    // Checked before any path, so a non-loopback peer gets 403 even for an unknown control path.
    if (!loopbackPeer)
        return HttpResponse::text(403, "control is accepted from loopback peers only\n");
    const QueryItems items(request.query);
    const QByteArray path = request.path;
    if (path == "/lwsim/requests")
        return HttpResponse::text(200, QByteArray::number(apiRequests_) + '\n');
    if (path == "/lwsim/unanswered")
        return HttpResponse::text(200, QByteArray::number(unanswered_) + '\n');
    if (path == "/lwsim/fault") {
        bool ok = true;
        int cmd = -1;
        const QString cmdText = items.value(QStringLiteral("cmd"));
        // Without cmd, the fault applies to every command (-1). A cmd that is not a number sets ok
        // to false and is answered with "bad cmd".
        if (!cmdText.isEmpty())
            cmd = cmdText.toInt(&ok);
        QString error;
        FaultPlan plan;
        if (!ok || !FaultPlan::parse(items.value(QStringLiteral("mode")),
                                     items.value(QStringLiteral("arg")), cmd, &plan, &error))
            return HttpResponse::text(400,
                                      (ok ? error : QStringLiteral("bad cmd")).toUtf8() + '\n');
        // The previous plan is replaced only after parse has succeeded.
        fault_ = plan;
        return HttpResponse::text(200, "fault " + plan.describe().toUtf8() + '\n');
    }
    if (path == "/lwsim/config") {
        if (items.has(QStringLiteral("apiVersion")))
            settings_.apiVersion = items.value(QStringLiteral("apiVersion"));
        if (items.has(QStringLiteral("dualControl")))
            settings_.dualControl =
                items.value(QStringLiteral("dualControl")) == QLatin1String("1");
        if (items.has(QStringLiteral("onlySsl")))
            settings_.onlySsl = items.value(QStringLiteral("onlySsl")) == QLatin1String("1");
        if (items.has(QStringLiteral("serverName")))
            settings_.serverName = items.value(QStringLiteral("serverName"));
        // Rebuilding from settings discards any bytes written earlier through /lwsim/record.
        record_ = ConfigRecord::build(settings_);
        return HttpResponse::text(200, "ok\n");
    }
    if (path == "/lwsim/record") {
        // Overwrites bytes of the configuration record (test set-up of unusual values).
        bool ok = false;
        const int offset = items.value(QStringLiteral("offset")).toInt(&ok);
        const QByteArray bytes =
            QByteArray::fromHex(items.value(QStringLiteral("bytes")).toLatin1());
        // bytes is hex text, so "0a0b" gives two bytes. In a 484-byte record, two bytes fit at
        // offset 482 but not at offset 483.
        if (!ok || offset < 0 || bytes.isEmpty() || offset + bytes.size() > record_.size())
            return HttpResponse::text(400, "bad offset or bytes\n");
        record_.replace(offset, bytes.size(), bytes);
        return HttpResponse::text(200, "ok\n");
    }
    if (path == "/lwsim/exec") {
        // Runs the query text on the box database. The answer is the affected count, or 400 with
        // the error text.
        const SqlResult r = db_.exec(items.value(QStringLiteral("query")));
        if (!r.ok)
            return HttpResponse::text(400, r.error.toUtf8() + '\n');
        return HttpResponse::text(200, QByteArray::number(r.affected) + '\n');
    }
    if (path == "/lwsim/expire-sessions") {
        sessions_.clear();
        return HttpResponse::text(200, "ok\n");
    }
    return HttpResponse::text(404, "unknown control request\n");
}
