#pragma once

#include "ApiReply.h"
#include "BoxSettings.h"
#include "FaultPlan.h"

#include <QByteArray>

class QueryItems;
class SessionTable;
class SimDatabase;
struct Session;

// The lock API of one box: turns the query items of a request into the reply values.
class ApiCommands {
public:
    ApiCommands(const BoxSettings &settings, SimDatabase &db, SessionTable &sessions,
                const QByteArray &record);

    // Command number of a request: 0 for the hardware-code request (no query at all), -1 when
    // "cmd" is missing or not a number.
    static int commandOf(const QueryItems &items, bool hasQuery);

    // The reply to one request; fault is the fault that applies to this request's command.
    ApiReply run(const QueryItems &items, int cmd, const FaultPlan &fault);

private:
    ApiReply hardwareCode() const;
    ApiReply login(const QueryItems &items, const FaultPlan &fault);
    ApiReply hardwareInformation() const;
    ApiReply configurationRecord(FaultPlan::Mode fault) const;
    ApiReply lockTime() const;
    ApiReply remoteRelease(const QueryItems &items, FaultPlan::Mode fault);
    ApiReply database(const QueryItems &items, Session *session);
    ApiReply changePassword(const QueryItems &items);
    ApiReply controllerCommand(const QueryItems &items);

    const BoxSettings &settings_;
    SimDatabase &db_;
    SessionTable &sessions_;
    const QByteArray &record_;
};
