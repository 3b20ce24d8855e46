#pragma once

#include "staff/OrvalisMember.h"
#include "staff/OrvalisRole.h"
#include "util/Wait.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

class QNetworkReply;

// Client of the staff directory's SQL page: sends one of three fixed SELECT statements over
// plain HTTP, reads the rows out of the returned page and keeps them in three containers.
// Lives on the GUI thread; each load waits for its answer with the event loop turning.
class OrvalisConnection : public QObject {
    Q_OBJECT
public:
    // What a load is waiting for (`pendingQuery`).
    enum Query { QueryNone = 0, QueryMembers = 1, QueryRoles = 2, QueryMemberRights = 3 };

    // `host` as typed by the user, optionally with ":port".
    explicit OrvalisConnection(const QString &host);
    ~OrvalisConnection() override;

    // Each load sends its statement, waits up to 60 s (protocol time) and returns its container,
    // which stays owned by this object. A failed or refused request gives an empty container
    // at once.
    QList<OrvalisRole> *loadRoles();
    QHash<int, OrvalisMember> *loadMembers();
    QHash<int, QList<int>> *loadMemberRights(); // role id -> member ids, in reply order

    void sendSql(const QString &statement);
    // True if the query is still pending when the wait ends (the time limit passed).
    bool waitForResult(int seconds);

    int pendingQueryKind() const { return pendingQuery; }
    QString hostName() const { return host; }

public slots:
    void sqlFinished();
    void gotSQLResult();

private:
    void finishQuery();

    QNetworkAccessManager manager;
    QNetworkReply *reply = nullptr;
    QString host;
    int pendingQuery = QueryNone;
    QByteArray page; // the answer being read
    QHash<int, OrvalisMember> staffMembers;
    QList<OrvalisRole> staffRoles;
    QHash<int, QList<int>> memberRights;

    Wait m_answered; // woken when a query ends
};
