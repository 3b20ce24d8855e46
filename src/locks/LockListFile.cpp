/*
 * Writes and parses the lock list file: write() emits a fixed header and one type-5 line per host,
 * and read() and readFile() feed line pieces of at most PieceLimit bytes into a Reader. The Reader
 * skips the header and short pieces, keeps type-5 and type-6 lines, and drops duplicate hosts
 * while keeping first-seen order. read() cuts an in-memory buffer with nextPiece, and readFile()
 * takes pieces from QFile::readLine, so both paths see the same pieces. Small helpers derive a
 * host spec, a list name and a dialog directory from strings, and leadingInteger parses the type
 * field.
 */
#include "LockListFile.h"

#include <QFile>

#include <limits>

namespace {

const QByteArray header = QByteArrayLiteral("Typ\tIP\tBezeichnung\tVersion\t\r\n");
const QByteArray lineEnd = QByteArrayLiteral("\r\n");

// Pieces this short cannot hold a lock system ("5" and three tabs at least) and are not counted.
constexpr qsizetype shortPiece = 4;
// A counted line must split into at least four tab-separated fields; the written form
// "5\thost\t\t\t\r\n" gives five.
constexpr qsizetype minimumFields = 4;

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The next piece from `pos`: up to and including the next line feed, at most PieceLimit bytes.
QByteArray nextPiece(const QByteArray &bytes, qsizetype *pos) {
    const qsizetype start = *pos;
    // The cap at start + PieceLimit matches readLine with a PieceLimit + 1 buffer, so read() and
    // readFile() cut a long line the same way: a 1500-byte line gives a 1023-byte piece, then a
    // 477-byte piece that is handled as a line of its own.
    const qsizetype limit = std::min<qsizetype>(bytes.size(), start + LockListFile::PieceLimit);
    qsizetype end = start;
    while (end < limit) {
        // The post-increment keeps the line feed inside the piece; a last line without one ends at
        // the buffer's end.
        if (bytes.at(end++) == '\n')
            break;
    }
    *pos = end;
    return bytes.mid(start, end - start);
}

} // namespace

QByteArray LockListFile::write(const QStringList &hosts) {
    QByteArray out = header;
    for (const QString &host : hosts)
        out += "5\t" + host.toUtf8() + "\t\t\t" + lineEnd;
    return out;
}

void LockListFile::Reader::addPiece(const QByteArray &piece) {
    // Pieces of four bytes or fewer are not counted, not even as the header, so a blank "\r\n"
    // line before the header is skipped.
    if (piece.size() <= shortPiece)
        return;
    if (!m_headerSeen) {
        m_headerSeen = true; // the first counted line is the header, whatever it holds
        return;
    }
    // The line end stays in the last field, which is never used; with at least four fields it
    // cannot reach field 1.
    const QStringList fields = QString::fromUtf8(piece).split(QLatin1Char('\t'));
    if (fields.size() < minimumFields)
        return;
    // The field is read like atoi, so " 5", "+6" and "6abc" all count as types 5 or 6.
    const long long type = leadingInteger(fields.at(0).toUtf8());
    if (type != 5 && type != 6)
        return;
    QString host = fields.at(1);
    // Every double quote is removed, inside as well as around, and duplicates are compared only
    // after this.
    host.remove(QLatin1Char('"'));
    // m_seen gives a quick duplicate check, while m_hosts keeps the first-seen order.
    if (m_seen.contains(host))
        return;
    m_seen.insert(host);
    m_hosts.append(host);
}

QStringList LockListFile::read(const QByteArray &bytes) {
    Reader reader;
    qsizetype pos = 0;
    // nextPiece always advances pos by at least one byte while pos < size, so the loop ends.
    while (pos < bytes.size())
        reader.addPiece(nextPiece(bytes, &pos));
    return reader.hosts();
}

QString LockListFile::hostSpec(const QString &host, int port) {
    // parseHostSpec takes 443 for a bare host, so the port is left off and the spec parses back to
    // the same port.
    if (port == 443)
        return host;
    return host + QLatin1Char(':') + QString::number(port);
}

QString LockListFile::listName(const QString &fileName) {
    // Without a slash, lastIndexOf gives -1 and +1 starts at 0, keeping the whole name;
    // "/a/b.tar.gz" gives "b.tar", and ".x" gives an empty name.
    const QString base = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? base : base.left(dot);
}

std::optional<QString> LockListFile::directoryOf(const QString &fileName) {
    if (fileName.size() == 1)
        return std::nullopt;
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    // "/a/b.txt" gives "/a", and "/x" gives an empty string.
    return slash < 0 ? fileName : fileName.left(slash);
}

long long LockListFile::leadingInteger(const QByteArray &field) {
    qsizetype i = 0;
    while (i < field.size() && isCSpace(field.at(i)))
        ++i;
    bool negative = false;
    if (i < field.size() && (field.at(i) == '+' || field.at(i) == '-'))
        negative = field.at(i++) == '-';
    constexpr long long limit = std::numeric_limits<long long>::max();
    long long value = 0;
    for (; i < field.size() && field.at(i) >= '0' && field.at(i) <= '9'; ++i) {
        const int digit = field.at(i) - '0';
        // This tests value*10 + digit > max without computing it; on overflow the value sticks at
        // the maximum and later digits are ignored, so a huge negative field gives -max.
        if (value > (limit - digit) / 10) {
            value = limit;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

std::optional<QStringList> LockListFile::readFile(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Reader reader;
    // readLine writes at most sizeof buffer - 1 bytes plus a terminating null, so each piece is at
    // most PieceLimit bytes, as in nextPiece.
    char buffer[PieceLimit + 1];
    for (;;) {
        const qint64 length = file.readLine(buffer, sizeof buffer);
        if (length <= 0)
            break; // end of the file or a read error
        // The length is taken from readLine, not from a null search, so null bytes inside a line
        // stay in the piece.
        reader.addPiece(QByteArray(buffer, length));
    }
    // A read error ends the loop like end of file, so the hosts read up to then are returned
    // rather than nothing.
    return reader.hosts();
}
