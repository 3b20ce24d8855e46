/*
 * Asks a second administrator for a user number and password through a modal form. When a test has
 * queued answers with setNextAnswer, it hands those out first, first in, first out.
 */
#include "ApproverDialog.h"
#include "ui_ApproverDialog.h"

#include "settings/SecretString.h"
#include "util/Wait.h"

#include <QPushButton>
#include <QRegularExpressionValidator>

#include <deque>

namespace {

// A function-local static, created on first use and shared by every call.
std::deque<std::optional<ApproverLogin>> &queuedAnswers() {
    static std::deque<std::optional<ApproverLogin>> answers;
    return answers;
}

} // namespace

ApproverDialog::ApproverDialog(const QString &request, QWidget *parent)
    : QDialog(parent), ui(new Ui::ApproverDialog) {
    ui->setupUi(this);
    if (!request.isEmpty())
        ui->labelRequest->setText(request);
    // Accepts one to eighteen digits, so the number always fits toLongLong.
    ui->lineEditUser->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,18}")), this));
    QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok);
    ok->setEnabled(false);
    // OK stays disabled until both fields hold text.
    const auto complete = [this, ok] {
        ok->setEnabled(!ui->lineEditUser->text().isEmpty() &&
                       !ui->lineEditPassword->text().isEmpty());
    };
    connect(ui->lineEditUser, &QLineEdit::textChanged, this, complete);
    connect(ui->lineEditPassword, &QLineEdit::textChanged, this, complete);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ApproverDialog::~ApproverDialog() {
    // Cleared before the form is deleted, so the typed password does not stay in the field.
    ui->lineEditPassword->clear();
    delete ui;
}

std::optional<ApproverLogin> ApproverDialog::ask(QWidget *parent, const QString &request) {
    // A queued answer is returned first, even while quitting.
    if (!queuedAnswers().empty()) {
        std::optional<ApproverLogin> answer = queuedAnswers().front();
        queuedAnswers().pop_front();
        return answer;
    }
    if (Wait::quitting())
        return std::nullopt;
    ApproverDialog dialog(request, parent);
    const Wait::NestedLoop loop;
    if (dialog.exec() != QDialog::Accepted || Wait::quitting())
        return std::nullopt;
    bool ok = false;
    ApproverLogin login;
    login.userNumber = dialog.ui->lineEditUser->text().toLongLong(&ok);
    // The validator still lets "0" or "000" through; they give 0 and are refused here.
    if (!ok || login.userNumber <= 0)
        return std::nullopt;
    login.password = dialog.ui->lineEditPassword->text();
    return login;
}

void ApproverDialog::setNextAnswer(const std::optional<ApproverLogin> &login) {
    queuedAnswers().push_back(login);
}

int ApproverDialog::pendingAnswers() {
    return int(queuedAnswers().size());
}

void ApproverDialog::clearAnswers() {
    // Queued passwords are wiped before the queue drops them.
    for (std::optional<ApproverLogin> &answer : queuedAnswers()) {
        if (answer)
            SecretString::wipe(answer->password);
    }
    queuedAnswers().clear();
}
