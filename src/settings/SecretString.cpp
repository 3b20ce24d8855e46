#include "SecretString.h"

#include <string.h>

SecretString::~SecretString() {
    wipe(m_value);
}

SecretString &SecretString::operator=(const QString &value) {
    QString own(value.constData(), value.size());
    wipe(m_value);
    m_value = std::move(own);
    return *this;
}

SecretString::operator QString() const {
    return QString(m_value.constData(), m_value.size());
}

void SecretString::wipe(QString &text) {
    if (text.isEmpty() || !text.isDetached())
        return;
    // data() of an unshared string is its own buffer (no copy is made); explicit_bzero is not
    // optimised away although the buffer is freed right after.
    explicit_bzero(text.data(), size_t(text.size()) * sizeof(QChar));
}
