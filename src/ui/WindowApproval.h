#pragma once

#include "settings/Configurations.h"

#include <QCoreApplication>
#include <QList>

#include <optional>

class QWidget;
struct theLwConnection;

// The second person for a dual-control action the window carries out itself (saving the
// standard rights template, applying a desired-state plan, changing the dual-control settings):
// "Zweite Person", then the approver's logins at `systems` (ApprovalCheck) while the window's
// event loop keeps turning. The approval and its outcome are audit entries; a refusal is told
// with each system and why.
class WindowApproval {
    Q_DECLARE_TR_FUNCTIONS(WindowApproval)
public:
    // The approver's user number when approved; 0 when `action` is not under dual control (and
    // `always` is false); nothing when not approved: then nothing may be sent.
    static std::optional<qint64> obtain(QWidget *parent, Configurations::DualControlAction action,
                                        const QList<theLwConnection *> &systems,
                                        const char *auditAction, bool always = false);
    // The systems of `records` that are online: where an approval is proven.
    static QList<theLwConnection *> online(const QList<theLwConnection *> &records);
};
