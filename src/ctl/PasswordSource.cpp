/*
 * Gets the login password from one of three sources, in a fixed order: a password file that must
 * be a regular file closed to group and others, then standard input when it is not a terminal,
 * then the terminal with echo off. Every source goes through one byte-wise line reader, which
 * keeps at most maxLength bytes, drops the line end and overwrites its byte buffer before
 * returning.
 */
#include "PasswordSource.h"

#include "settings/SecretString.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A longer first line is no password.
constexpr int maxLength = 4096;

// Overwrites the bytes before freeing them with the buffer.
void wipe(QByteArray &bytes) {
    // Only a buffer this array alone owns is overwritten: data() on a shared buffer would first
    // copy it, and the zeros would land in the copy.
    if (!bytes.isEmpty() && !bytes.isDetached())
        return;
    volatile char *data = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        data[i] = 0;
    bytes.clear();
}

} // namespace

bool PasswordSource::readLine(int fd, SecretString &password) {
    QByteArray line;
    line.reserve(maxLength + 1);
    // Reading one byte per call takes nothing past the first line from the descriptor. A line of
    // 4096 bytes ends at its newline, but a 4097th byte ends the loop and fails below.
    while (line.size() <= maxLength) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        // A signal during read is retried; end of input or an error ends the line as it stands.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (c == '\n')
            break;
        line.append(c);
    }
    if (line.size() > maxLength) {
        wipe(line);
        return false;
    }
    // A line from a file written with CRLF endings keeps no trailing carriage return.
    if (line.endsWith('\r'))
        line.chop(1);
    QString text = QString::fromUtf8(line);
    wipe(line);
    password = text;
    SecretString::wipe(text);
    return !password.isEmpty();
}

bool PasswordSource::readFile(const QString &fileName, SecretString &password, QString *error) {
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = tr("Passwortdatei \"%1\" kann nicht gelesen werden: %2")
                     .arg(fileName, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat info {};
    // The checks run on the opened descriptor, so the file checked is the file read. Mode 0640 has
    // group bits set, so it is refused and shown as 640.
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && !S_ISREG(info.st_mode)) {
        *error = tr("Passwortdatei \"%1\" ist keine Datei.").arg(fileName);
        ok = false;
    } else if (ok && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        *error = tr("Passwortdatei \"%1\" ist für Gruppe oder andere zugänglich (Rechte %2); "
                    "erlaubt ist nur der Besitzer (chmod 600).")
                     .arg(fileName)
                     .arg(info.st_mode & 0777, 3, 8, QLatin1Char('0'));
        ok = false;
    } else if (ok && !readLine(fd, password)) {
        *error = tr("Passwortdatei \"%1\": die erste Zeile enthält kein Passwort.").arg(fileName);
        ok = false;
    }
    ::close(fd);
    return ok;
}

bool PasswordSource::prompt(SecretString &password, QString *error) {
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0) {
        *error = tr("Kein Passwort: weder --password-file noch Standardeingabe noch Terminal.");
        return false;
    }
    const QByteArray question = tr("Passwort: ").toLocal8Bit();
    if (::write(tty, question.constData(), size_t(question.size())) < 0) {
        // Nothing to do: the answer is read all the same.
    }
    termios saved{};
    const bool isTerminal = ::tcgetattr(tty, &saved) == 0;
    if (isTerminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // Echo is off but the newline is still echoed, so later output starts on a fresh line;
        // TCSAFLUSH drops anything typed before the prompt.
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    const bool ok = readLine(tty, password);
    if (isTerminal)
        ::tcsetattr(tty, TCSAFLUSH, &saved);
    ::close(tty);
    if (!ok)
        *error = tr("Kein Passwort eingegeben.");
    return ok;
}

bool PasswordSource::read(const QString &passwordFile, SecretString &password, QString *error) {
    if (!passwordFile.isEmpty())
        return readFile(passwordFile, password, error);
    if (!::isatty(STDIN_FILENO)) {
        if (readLine(STDIN_FILENO, password))
            return true;
        *error = tr("Die Standardeingabe enthält kein Passwort in der ersten Zeile.");
        return false;
    }
    return prompt(password, error);
}
