#pragma once

#include <QCoreApplication>
#include <QString>

class SecretString;

// Where lockwarden-ctl takes the login password from, never from the command line: the first
// line of a password file that only its owner may read, else the first line of standard input
// when that is not a terminal, else a prompt on the terminal without echo. Every buffer that
// held the password is overwritten before it is freed.
class PasswordSource {
    Q_DECLARE_TR_FUNCTIONS(PasswordSource)
public:
    // Fills `password`; false with `error` (naming the file) when there is none to be had.
    static bool read(const QString &passwordFile, SecretString &password, QString *error);

    // The first line of a password file; false with `error` when the file is readable or
    // writable by group or others, is no regular file or cannot be read.
    static bool readFile(const QString &fileName, SecretString &password, QString *error);

private:
    // The first line of descriptor `fd`, at most maxLength bytes, line end dropped.
    static bool readLine(int fd, SecretString &password);
    static bool prompt(SecretString &password, QString *error);
};
