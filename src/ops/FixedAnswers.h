#pragma once

#include "OperationQuestions.h"

#include <QList>

// Answers every question the same way, for callers without a person in front of them, and keeps
// the questions it was asked.
class FixedAnswers : public OperationQuestions {
public:
    explicit FixedAnswers(bool answer) : m_answer(answer) {}
    bool ask(const OperationMessage &question) override;
    QList<OperationMessage> asked() const { return m_asked; }

private:
    bool m_answer;
    QList<OperationMessage> m_asked;
};
