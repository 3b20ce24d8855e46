/*
 * Shows one check box per dual-control action, filled from the settings, and writes them back on
 * accept. accept first compares the boxes with the stored flags; when nothing differs it simply
 * closes. When something changed and any action already needs dual control, a second approval must
 * be obtained through WindowApproval before anything is stored; if none is obtained the dialog
 * stays open. The new flags are then stored and one audit entry records them, made within the
 * approver's scope.
 */
#include "DualControlDialog.h"
#include "ui_DualControlDialog.h"

#include "WindowApproval.h"
#include "audit/AuditAction.h"
#include "audit/AuditLog.h"
#include "audit/AuditRecorder.h"

namespace {

// The actions this dialog handles, in the order the boxes are read and the audit detail lists
// them.
constexpr std::array<Configurations::DualControlAction, 5> dualActions{
    Configurations::DualRelease, Configurations::DualDeactivate, Configurations::DualPassword,
    Configurations::DualStdRights, Configurations::DualApply};

// Key of each action in the audit detail; a value outside the enum gives an empty key.
const char *keyOf(Configurations::DualControlAction action) {
    switch (action) {
    case Configurations::DualRelease:
        return "release";
    case Configurations::DualDeactivate:
        return "deactivate";
    case Configurations::DualPassword:
        return "password";
    case Configurations::DualStdRights:
        return "stdRights";
    case Configurations::DualApply:
        return "apply";
    }
    return "";
}

} // namespace

DualControlDialog::DualControlDialog(const QList<theLwConnection *> &systems, QWidget *parent)
    : QDialog(parent), ui(new Ui::DualControlDialog), m_systems(systems) {
    ui->setupUi(this);
    for (const Configurations::DualControlAction action : dualActions)
        box(action)->setChecked(Configurations::instance().dualControl(action));
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &DualControlDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

DualControlDialog::~DualControlDialog() {
    delete ui;
}

// A value outside the enum falls back to the release box instead of null, so callers can use the
// result directly.
QCheckBox *DualControlDialog::box(Configurations::DualControlAction action) const {
    switch (action) {
    case Configurations::DualRelease:
        return ui->checkBoxRelease;
    case Configurations::DualDeactivate:
        return ui->checkBoxDeactivate;
    case Configurations::DualPassword:
        return ui->checkBoxPassword;
    case Configurations::DualStdRights:
        return ui->checkBoxStdRights;
    case Configurations::DualApply:
        return ui->checkBoxApply;
    }
    return ui->checkBoxRelease;
}

// Reads the stored settings, not the boxes, so when called after accept has stored them it
// describes the new state.
QString DualControlDialog::settingsDetail() {
    QStringList parts;
    for (const Configurations::DualControlAction action : dualActions) {
        parts.append(QStringLiteral("%1=%2")
                         .arg(QLatin1String(keyOf(action)))
                         .arg(Configurations::instance().dualControl(action) ? 1 : 0));
    }
    return parts.join(QLatin1Char(' '));
}

void DualControlDialog::accept() {
    Configurations &settings = Configurations::instance();
    bool changed = false;
    for (const Configurations::DualControlAction action : dualActions)
        changed = changed || box(action)->isChecked() != settings.dualControl(action);
    if (!changed) {
        QDialog::accept();
        return;
    }
    // Once any action is under dual control, no single person may change the rule.
    qint64 approver = 0;
    // Checked before the new flags are written: switching dual control on from none needs no
    // approver, while switching it off from release=1 does.
    if (settings.anyDualControl()) {
        const std::optional<qint64> approval = WindowApproval::obtain(
            this, Configurations::DualApply, WindowApproval::online(m_systems),
            AuditAction::dualControlSettings, true);
        if (!approval)
            return; // the dialog stays open; nothing is changed
        approver = *approval;
    }
    for (const Configurations::DualControlAction action : dualActions)
        settings.setDualControl(action, box(action)->isChecked());
    // Held while the entry is recorded; approver stays 0 when no approval was asked for.
    const AuditLog::ApproverScope scope(approver);
    AuditRecorder::record(AuditEntry::of(AuditAction::dualControlSettings)
                              .withOutcome(AuditAction::ok)
                              .withDetail(settingsDetail()));
    QDialog::accept();
}
