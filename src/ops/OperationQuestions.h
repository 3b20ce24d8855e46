#pragma once

#include "OperationMessage.h"

// Answers the questions of an operation. The window asks the administrator with its message
// boxes; a caller without a person in front of it answers from its options. Called on the
// thread that started the operation.
class OperationQuestions {
public:
    virtual ~OperationQuestions() = default;
    // True to go on, false to stop.
    virtual bool ask(const OperationMessage &question) = 0;
};
