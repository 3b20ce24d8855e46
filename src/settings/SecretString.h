#pragma once

#include <QString>

// Holds a secret (the administrator's password) in a buffer of its own and overwrites that
// buffer with zeros when the value is replaced and when the holder is destroyed, so an old
// password does not linger in freed heap memory. Readers get a copy in a buffer of their own:
// that keeps this buffer unshared, and so safe to overwrite.
//
// Best effort only: the copies handed out (each lock system's login data, the dialogs, Qt's
// text widgets and the network requests) are beyond its reach.
class SecretString {
public:
    SecretString() = default;
    ~SecretString();
    SecretString(const SecretString &) = delete;
    SecretString &operator=(const SecretString &) = delete;

    SecretString &operator=(const QString &value);
    // A copy of the secret in a buffer of its own.
    operator QString() const;
    bool isEmpty() const { return m_value.isEmpty(); }

    // Overwrites the characters of `text` with zeros in place, keeping its size. A buffer that
    // another string shares (or a literal's static data) is left alone: its other holders
    // still use it.
    static void wipe(QString &text);

private:
    QString m_value;
};
