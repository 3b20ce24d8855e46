/*
 * Writes an AuditEntry's JSON members by hand, in a fixed order and with fixed escaping, so the
 * same entry always gives the same bytes for the hash chain. Reading back goes through
 * QJsonDocument instead. The builder methods return *this, so calls can be chained onto
 * AuditEntry::of.
 */
#include "AuditEntry.h"

#include "AuditAction.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

void appendString(QByteArray &out, const QString &text) {
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 0xf];
        } else {
            out += c;
        }
    }
    out += '"';
}

// A comma is added only when out already holds text, so the first member has none; this relies on
// members() starting with an empty buffer.
void appendMember(QByteArray &out, const char *name, const QString &text) {
    if (!out.isEmpty())
        out += ',';
    out += '"';
    out += name;
    out += "\":";
    appendString(out, text);
}

void appendMember(QByteArray &out, const char *name, qint64 value) {
    if (!out.isEmpty())
        out += ',';
    out += '"';
    out += name;
    out += "\":";
    out += QByteArray::number(value);
}

} // namespace

AuditEntry AuditEntry::of(const char *action) {
    AuditEntry entry;
    entry.action = QString::fromLatin1(action);
    return entry;
}

AuditEntry &AuditEntry::onSystem(const QString &hostPort, const QString &serverName) {
    system = hostPort;
    server = serverName;
    return *this;
}

AuditEntry &AuditEntry::withPerson(qint64 personnelNumber, qint64 lockUserNumber) {
    persNumber = personnelNumber;
    lockUser = lockUserNumber;
    return *this;
}

// The outcome is taken from the code only while no outcome is set: withOutcome before withCode
// wins, and withOutcome after withCode overwrites the derived outcome.
AuditEntry &AuditEntry::withCode(int resultCode) {
    code = resultCode;
    if (outcome.isEmpty())
        outcome = AuditAction::outcomeOf(resultCode);
    return *this;
}

AuditEntry &AuditEntry::withOutcome(const QString &text) {
    outcome = text;
    return *this;
}

AuditEntry &AuditEntry::withDetail(const QString &text) {
    detail = text;
    return *this;
}

// time, console, osUser, action and outcome are always written, even when empty or 0; the other
// members are left out when they are 0 or empty.
QByteArray AuditEntry::members() const {
    QByteArray out;
    out.reserve(256);
    appendMember(out, "time", time.toUTC().toString(Qt::ISODateWithMs));
    appendMember(out, "console", consoleUser);
    if (approver != 0)
        appendMember(out, "approver", approver);
    appendMember(out, "osUser", osUser);
    if (!origin.isEmpty())
        appendMember(out, "origin", origin);
    appendMember(out, "action", action);
    if (!system.isEmpty())
        appendMember(out, "system", system);
    if (!server.isEmpty())
        appendMember(out, "server", server);
    if (persNumber != 0)
        appendMember(out, "persNumber", persNumber);
    if (lockUser != 0)
        appendMember(out, "lockUser", lockUser);
    appendMember(out, "outcome", outcome);
    // The code is written whenever it is set, including a code of 0.
    if (code)
        appendMember(out, "code", *code);
    if (!detail.isEmpty())
        appendMember(out, "detail", detail);
    return out;
}

// Accepts any JSON object with a non-empty "action" string and ignores the chain's "prev" and
// "hash" members. Missing members read as 0 or empty, and "code" is only taken when it is a JSON
// number.
std::optional<AuditEntry> AuditEntry::fromLine(QByteArrayView line) {
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    AuditEntry entry;
    entry.action = o.value(QLatin1String("action")).toString();
    if (entry.action.isEmpty())
        return std::nullopt;
    entry.time =
        QDateTime::fromString(o.value(QLatin1String("time")).toString(), Qt::ISODateWithMs);
    entry.consoleUser = o.value(QLatin1String("console")).toInteger();
    entry.approver = o.value(QLatin1String("approver")).toInteger();
    entry.osUser = o.value(QLatin1String("osUser")).toString();
    entry.origin = o.value(QLatin1String("origin")).toString();
    entry.system = o.value(QLatin1String("system")).toString();
    entry.server = o.value(QLatin1String("server")).toString();
    entry.persNumber = o.value(QLatin1String("persNumber")).toInteger();
    entry.lockUser = o.value(QLatin1String("lockUser")).toInteger();
    entry.outcome = o.value(QLatin1String("outcome")).toString();
    const QJsonValue code = o.value(QLatin1String("code"));
    if (code.isDouble())
        entry.code = int(code.toInteger());
    entry.detail = o.value(QLatin1String("detail")).toString();
    return entry;
}
