#pragma once

#include "ops/ApproverLogin.h"

#include <QDialog>

#include <optional>

namespace Ui {
class ApproverDialog;
}

// "Zweite Person": the user number and password of the second administrator of a
// dual-control action. The password field is cleared when the dialog goes; the caller wipes
// the copy it got once the approval's logins are sent.
class ApproverDialog : public QDialog {
    Q_OBJECT
public:
    explicit ApproverDialog(const QString &request, QWidget *parent = nullptr);
    ~ApproverDialog() override;

    // Shows the dialog modally; nothing when it was cancelled or the number is no number.
    static std::optional<ApproverLogin> ask(QWidget *parent, const QString &request);

    // Test seam: the next ask() returns `login` (nothing: cancelled) without showing a dialog.
    static void setNextAnswer(const std::optional<ApproverLogin> &login);
    static int pendingAnswers();
    static void clearAnswers();

private:
    Ui::ApproverDialog *ui;
};
