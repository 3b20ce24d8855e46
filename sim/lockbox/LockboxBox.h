#pragma once

#include "ApiCommands.h"
#include "BoxSettings.h"
#include "FaultPlan.h"
#include "HttpResponse.h"
#include "SessionTable.h"
#include "SimDatabase.h"
#include "WebPages.h"

#include <QByteArray>

struct HttpRequest;

// What a connection does with a request: send the response (after a delay), stay silent
// forever, or drop the connection.
struct BoxAnswer {
    enum Kind { Send, Silent, Drop };
    Kind kind = Send;
    int delayMs = 0;
    HttpResponse response;
};

// One stand-in network box: its database, sessions, configuration record and fault, and the
// routing of its requests to the API, the control endpoint and the web pages.
class LockboxBox {
public:
    explicit LockboxBox(const BoxSettings &settings);
    LockboxBox(const LockboxBox &) = delete;
    LockboxBox &operator=(const LockboxBox &) = delete;

    // Opens the database and seeds it when it is new. Returns false with a message.
    bool open(QString *error);

    BoxAnswer handle(const HttpRequest &request, bool loopbackPeer);

    void setFault(const FaultPlan &fault) { fault_ = fault; }
    const BoxSettings &settings() const { return settings_; }
    quint64 apiRequests() const { return apiRequests_; }
    // A client closed the connection of an API request whose answer was still held back (slow
    // or silent): the client never got that answer.
    void noteUnanswered() { ++unanswered_; }

private:
    BoxAnswer handleApi(const HttpRequest &request);
    HttpResponse handleControl(const HttpRequest &request, bool loopbackPeer);

    BoxSettings settings_;
    SimDatabase db_;
    SessionTable sessions_;
    QByteArray record_;
    FaultPlan fault_;
    quint64 apiRequests_ = 0;
    quint64 unanswered_ = 0;
    ApiCommands commands_;
    WebPages pages_;
};
