#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

struct theLwConnection;

// The second person of a dual-control action, proven by the lock boxes themselves, not by the
// console's word: the approver logs in with a client of its own (the console's sessions are
// untouched) at every lock system the action touches. The action is approved only when every
// one of those boxes accepts the login and the approver differs from the user the console acts
// as there; the approver's sessions are let go at once. Nothing of the action itself is sent
// here.
class ApprovalCheck {
    Q_DECLARE_TR_FUNCTIONS(ApprovalCheck)
public:
    enum Verdict : int { Approved = 0, Refused = 1, SamePerson = 2, Unreachable = 3 };

    struct SystemVerdict {
        theLwConnection *record = nullptr;
        QString name; // server name, else host:port
        Verdict verdict = Unreachable;
        int state = 0; // the approver's client's state code when it was not approved
    };

    struct Result {
        bool approved = false;
        bool cancelled = false; // the console quit while the logins ran
        QList<SystemVerdict> systems;
        // Each system that did not approve, and why: "Freigabe abgelehnt: …", "gleiche
        // Person", "nicht erreichbar". Empty when approved.
        QString message() const;
    };

    // How long each approver login may take at most.
    static constexpr int loginSeconds = 20;

    // Logs `approver` in at every system of `records` at once and waits for every answer
    // (at most loginSeconds; at once when the console quits). Any thread but the network
    // thread; on a thread with an event loop, that loop keeps turning.
    static Result check(const QList<theLwConnection *> &records, qint64 approver,
                        const QString &password);

    static QString verdictText(Verdict verdict);
    // What Result::message() says.
    static QString refusalText(const Result &result);

    // The approval's own audit entry for `forAction` on `systems` systems: approved or refused
    // (with the reasons) when `result` is given, cancelled when it is not (nobody approved).
    static void record(const char *forAction, int systems, qint64 approver, const Result *result);
};

inline QString ApprovalCheck::Result::message() const {
    return refusalText(*this);
}
