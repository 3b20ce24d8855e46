/*
 * Dialog for the standard rights template. The constructor maps the form's check boxes into a grid
 * of eight rights by three locks and fills it from the stored template. showRights and
 * collectRights convert between a StdRights value and the grid, admin box and password field.
 * accept() collects the template, obtains a second person under dual control, saves and audits it
 * under that approver, then reports any password problems before closing.
 */
#include "lockRightsForm.h"
#include "ui_lockRightsForm.h"

#include "WindowApproval.h"
#include "api/LwConstants.h"
#include "audit/AuditAction.h"
#include "audit/AuditLog.h"
#include "audit/AuditRecorder.h"
#include "lwMessageBox.h"
#include "settings/Configurations.h"
#include "settings/StdPasswordStore.h"

#include <QPushButton>

lockRightsForm::lockRightsForm(QWidget *parent)
    : DraggableDialog(parent), ui(new Ui::lockRightsForm) {
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->frame->lower();
    ui->labelIcon->raise();
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
    ui->webPasswordLineEdit->setEchoMode(QLineEdit::Password);
    // Row i holds the boxes for lockRights[i] and each column is a lock index from 0 to 2; the row
    // order must match lockRights or rights land on the wrong boxes.
    m_boxes = {{
        {ui->pinCheckBox_1, ui->pinCheckBox_2, ui->pinCheckBox_3},
        {ui->chipCheckBox_1, ui->chipCheckBox_2, ui->chipCheckBox_3},
        {ui->twoCheckBox_1, ui->twoCheckBox_2, ui->twoCheckBox_3},
        {ui->closeCheckBox_1, ui->closeCheckBox_2, ui->closeCheckBox_3},
        {ui->fastCheckBox_1, ui->fastCheckBox_2, ui->fastCheckBox_3},
        {ui->onePersonCheckBox_1, ui->onePersonCheckBox_2, ui->onePersonCheckBox_3},
        {ui->emaCheckBox_1, ui->emaCheckBox_2, ui->emaCheckBox_3},
        {ui->remoteCheckBox_1, ui->remoteCheckBox_2, ui->remoteCheckBox_3},
    }};
    Configurations &settings = Configurations::instance();
    showRights(settings.readStdRights());
    // Reading the template found out whether the credential store is reachable.
    ui->labelSessionOnly->setVisible(!settings.passwordStore().isPersistent());
}

// Any result other than ResultSessionOnly gets the text for a store that refused the password.
QString lockRightsForm::sessionOnlyText(int storeResult) {
    if (storeResult == StdPasswordStore::ResultSessionOnly)
        return tr("Kein Schlüsselbund erreichbar: das Passwort wird nur für diese "
                  "Sitzung gespeichert.");
    return tr("Der Schlüsselbund hat das Passwort nicht angenommen: es wird nur für "
              "diese Sitzung gespeichert.");
}

lockRightsForm::~lockRightsForm() {
    delete ui;
}

void lockRightsForm::showRights(const StdRights &rights) {
    bool admin = false;
    // The single admin box is ticked when any of the three locks grants the web admin right; for
    // example, only lock 3 having it still ticks the box.
    for (size_t lock = 0; lock < 3; ++lock) {
        const QList<int> &granted = rights.rights[lock];
        admin = admin || granted.contains(LW_RIGHT_WEB_ADMIN);
        for (size_t i = 0; i < lockRights.size(); ++i)
            m_boxes[i][lock]->setChecked(granted.contains(lockRights[i]));
    }
    ui->adminCheckBox->setChecked(admin);
    // A stored password shorter than six characters counts as none: the web login box is unticked
    // and the field left empty.
    const bool withPassword = rights.password.length() >= minPasswordLength;
    ui->webLoginCheckBox->setChecked(withPassword);
    ui->webPasswordLineEdit->setText(withPassword ? rights.password : QString());
}

StdRights lockRightsForm::collectRights() const {
    StdRights rights;
    // A ticked admin box adds the web admin right to all three locks, ahead of the other rights.
    if (ui->adminCheckBox->isChecked()) {
        for (QList<int> &list : rights.rights)
            list.append(LW_RIGHT_WEB_ADMIN);
    }
    for (size_t i = 0; i < lockRights.size(); ++i) {
        for (size_t lock = 0; lock < 3; ++lock) {
            if (m_boxes[i][lock]->isChecked())
                rights.rights[lock].append(lockRights[i]);
        }
    }
    const QString password = ui->webPasswordLineEdit->text();
    // A too-short password is left out of the template, which is then saved without one; accept
    // warns about it afterwards.
    if (ui->webLoginCheckBox->isChecked() && password.length() >= minPasswordLength)
        rights.password = password;
    return rights;
}

void lockRightsForm::accept() {
    const StdRights rights = collectRights();
    // Under dual control a second person first: refused, nothing is saved and the dialog stays.
    const std::optional<qint64> approver =
        WindowApproval::obtain(this, Configurations::DualStdRights,
                               WindowApproval::online(m_systems), AuditAction::stdRightsSave);
    if (!approver)
        return;
    // Held for the rest of accept with the approver's number (0 when not under dual control), so
    // the save and its audit entry run inside it.
    const AuditLog::ApproverScope scope(*approver);
    const int stored = Configurations::instance().saveStdRights(rights);
    AuditRecorder::record(AuditEntry::of(AuditAction::stdRightsSave)
                              .withOutcome(AuditAction::ok)
                              .withDetail(AuditRecorder::rightsDetail(rights)));
    // When the label already says session only, the box is skipped so the user is not told twice.
    if (stored != StdPasswordStore::ResultOk && ui->labelSessionOnly->isHidden()) {
        // The password is kept for this session only and the dialog did not say so yet.
        lwMessageBox box(tr("Rechte"), sessionOnlyText(stored), lwMessageBox::IconError,
                         lwMessageBox::ButtonsCancel);
        box.exec();
    }
    if (ui->webLoginCheckBox->isChecked() &&
        ui->webPasswordLineEdit->text().length() < minPasswordLength) {
        lwMessageBox box(tr("Rechte"), tr("Das Passwort muss mindestens 6 Zeichen lang sein"),
                         lwMessageBox::IconError, lwMessageBox::ButtonsCancel);
        box.exec();
    }
    // The dialog closes even after a warning, because the template is already saved.
    QDialog::accept();
}
