#pragma once

#include "ApproverLogin.h"
#include "OperationMessage.h"

#include <optional>

// Answers the questions of an operation. The window asks the administrator with its message
// boxes; a caller without a person in front of it answers from its options. Called on the
// thread that started the operation.
class OperationQuestions {
public:
    virtual ~OperationQuestions() = default;
    // True to go on, false to stop.
    virtual bool ask(const OperationMessage &question) = 0;
    // The second administrator of a dual-control action (`request` says which action);
    // nothing when nobody approves. By default nobody does.
    virtual std::optional<ApproverLogin> askApprover(const OperationMessage &request) {
        Q_UNUSED(request);
        return std::nullopt;
    }
};
