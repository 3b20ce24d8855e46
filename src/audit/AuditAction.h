#pragma once

#include <QString>
#include <QStringList>

// The words of the console's audit trail: the action and outcome keys written into the file
// (never translated, they are part of the file format) and the labels the viewer shows, in the
// language of the user interface.
class AuditAction {
public:
    // Actions.
    static constexpr const char *consoleLogin = "console-login";
    static constexpr const char *loginChange = "login-change";
    static constexpr const char *loginAs = "login-as";
    static constexpr const char *passwordChange = "password-change";
    static constexpr const char *remoteRelease = "remote-release";
    static constexpr const char *remoteReleaseAll = "remote-release-all";
    static constexpr const char *lockUserDelete = "lock-user-delete";
    static constexpr const char *lockSystemDelete = "lock-system-delete";
    static constexpr const char *memberDistribute = "member-distribute";
    static constexpr const char *stdRightsSave = "std-rights-save";
    static constexpr const char *rightsApply = "rights-apply";
    static constexpr const char *desiredStateApply = "desired-state-apply";
    static constexpr const char *approval = "approval";
    static constexpr const char *dualControlSettings = "dual-control-settings";
    static constexpr const char *reviewStart = "review-start";
    static constexpr const char *reviewDecision = "review-decision";
    static constexpr const char *reviewFinish = "review-finish";
    static constexpr const char *unify = "unify";
    static constexpr const char *unifyAll = "unify-all";
    static constexpr const char *certificateTrust = "certificate-trust";
    static constexpr const char *lockSystemAdd = "lock-system-add";
    static constexpr const char *lockListLoad = "lock-list-load";
    static constexpr const char *lockListSave = "lock-list-save";
    static constexpr const char *lockListDelete = "lock-list-delete";
    static constexpr const char *exportWritten = "export";
    static constexpr const char *auditExport = "audit-export";
    static constexpr const char *staffLoad = "staff-load";
    // The trail could not be written for a while (written once writing works again).
    static constexpr const char *auditFailure = "audit-failure";

    // Outcomes.
    static constexpr const char *ok = "ok";
    static constexpr const char *failed = "failed";
    static constexpr const char *busy = "busy";
    static constexpr const char *rejected = "rejected";
    static constexpr const char *noAnswer = "no-answer";
    static constexpr const char *abandoned = "abandoned";
    static constexpr const char *started = "started";
    static constexpr const char *inserted = "inserted";
    static constexpr const char *updated = "updated";
    static constexpr const char *unknownPerson = "unknown-person";
    static constexpr const char *noRight = "no-right";
    // Done in the lock's database, but its controller did not confirm its part.
    static constexpr const char *controllerFailed = "controller-failed";

    // Every action key, in the order the viewer offers them.
    static QStringList actions();
    // The label of an action or outcome key; an unknown key is shown as it is.
    static QString label(const QString &action);
    static QString outcomeLabel(const QString &outcome);
    // The outcome of a lock API result code: 0 ok, the console's own codes by name, any other
    // code "failed".
    static QString outcomeOf(int code);
};
