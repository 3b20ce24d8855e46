#pragma once

#include "ops/OperationQuestions.h"

class lwMessageBox;

// Answers an operation's questions with the console's message box, and shows its messages.
class MessageBoxQuestions : public OperationQuestions {
public:
    bool ask(const OperationMessage &question) override;
    // "Zweite Person" (ApproverDialog).
    std::optional<ApproverLogin> askApprover(const OperationMessage &request) override;
    // The one instance the window's commands use (stateless).
    static MessageBoxQuestions &instance();
    // A message box showing `message`.
    static lwMessageBox *boxFor(const OperationMessage &message);
};
