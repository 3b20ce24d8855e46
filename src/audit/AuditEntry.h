#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <optional>

// One entry of the console's audit trail: who (the console's user number and the operating
// system's user) did what (the action) when (UTC), on which lock system (host:port and server
// name), to whom (personnel number, lock user number) and with which outcome. Never holds a
// password, a session or the template's web password: nothing here takes one.
//
// The builder functions make one call site one line:
//     AuditLog::instance().record(AuditEntry::of(AuditAction::remoteRelease)
//                                     .onSystem(hostPort, server).withPerson(pers, user)
//                                     .withCode(rc));
struct AuditEntry {
    QDateTime time; // UTC; set by the trail when the entry is written
    qint64 consoleUser = 0;
    qint64 approver = 0; // the second administrator of a dual-control action; 0: none
    QString osUser;
    QString origin; // the program that wrote it when not the console ("lockwarden-ctl")
    QString action;
    QString system; // "host:port"
    QString server;
    qint64 persNumber = 0; // 0: no person
    qint64 lockUser = 0;   // 0: none
    QString outcome;
    std::optional<int> code;
    QString detail;

    static AuditEntry of(const char *action);
    AuditEntry &onSystem(const QString &hostPort, const QString &serverName);
    AuditEntry &withPerson(qint64 personnelNumber, qint64 lockUserNumber);
    // Sets the code, and the outcome from it unless one is set already.
    AuditEntry &withCode(int resultCode);
    AuditEntry &withOutcome(const QString &text);
    AuditEntry &withOutcome(const char *key) { return withOutcome(QString::fromLatin1(key)); }
    AuditEntry &withDetail(const QString &text);

    // The entry's JSON members in their fixed order, without braces and without the chain's
    // members: "time":"…","console":…,…  Empty optional members are left out. UTF-8; every
    // control character escaped, so the text never holds a line feed.
    QByteArray members() const;

    // Reads an entry back from a line of the file (the chain is not checked here); nothing when
    // the line is no JSON object with an action.
    static std::optional<AuditEntry> fromLine(QByteArrayView line);
};
