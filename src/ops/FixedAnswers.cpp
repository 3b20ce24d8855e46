/*
 * Keeps every question in order and returns the one fixed answer.
 */
#include "FixedAnswers.h"

bool FixedAnswers::ask(const OperationMessage &question) {
    m_asked.append(question);
    return m_answer;
}
