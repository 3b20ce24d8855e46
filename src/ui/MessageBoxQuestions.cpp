/*
 * Adapts operation questions to the console's message box; the assertions let icon and button
 * values pass through as plain ints.
 */
#include "MessageBoxQuestions.h"

#include "ApproverDialog.h"
#include "lwMessageBox.h"

#include <memory>

// If either enum changes, the build fails instead of showing the wrong icon or buttons.
static_assert(int(OperationMessage::Alert) == lwMessageBox::IconAlert &&
              int(OperationMessage::Error) == lwMessageBox::IconError &&
              int(OperationMessage::Question) == lwMessageBox::IconQuestion &&
              int(OperationMessage::Time) == lwMessageBox::IconTime);
static_assert(int(OperationMessage::Ok) == lwMessageBox::ButtonsOk &&
              int(OperationMessage::OkCancel) == lwMessageBox::ButtonsOkCancel &&
              int(OperationMessage::Cancel) == lwMessageBox::ButtonsCancel &&
              int(OperationMessage::YesNo) == lwMessageBox::ButtonsYesNo);

lwMessageBox *MessageBoxQuestions::boxFor(const OperationMessage &message) {
    return new lwMessageBox(message.header, message.text, int(message.icon), int(message.buttons));
}

bool MessageBoxQuestions::ask(const OperationMessage &question) {
    // The box is deleted on return; only a result of 1 gives true.
    const std::unique_ptr<lwMessageBox> box(boxFor(question));
    box->exec();
    return box->result() == 1;
}

std::optional<ApproverLogin> MessageBoxQuestions::askApprover(const OperationMessage &request) {
    return ApproverDialog::ask(nullptr, request.text);
}

MessageBoxQuestions &MessageBoxQuestions::instance() {
    // Created on first use and shared by every caller.
    static MessageBoxQuestions questions;
    return questions;
}
