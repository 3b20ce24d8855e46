#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The lock list file: tab-separated UTF-8 text, one lock system per line after a header line.
// Pure functions on bytes and names; the dialogs and the file itself are handled by the caller.
class LockListFile {
public:
    // Longest piece read as one line, line end included (a longer line is read in pieces).
    static constexpr int PieceLimit = 1023;

    // The file's bytes: the header, then one type-5 line per host specification, each line
    // ending in CR LF.
    static QByteArray write(const QStringList &hosts);

    // Reads a file piece by piece (each piece a line of at most PieceLimit bytes, line end
    // included, as QIODevice::readLine with a buffer of PieceLimit + 1 bytes gives them).
    class Reader {
    public:
        void addPiece(const QByteArray &piece);
        QStringList hosts() const { return m_hosts; }

    private:
        bool m_headerSeen = false;
        QStringList m_hosts;
        QSet<QString> m_seen;
    };

    // The host specifications of the file `fileName`, read piece by piece so that a large
    // file is never held in memory at once; nothing when it cannot be opened.
    static std::optional<QStringList> readFile(const QString &fileName);

    // The host specifications of a file's bytes, in file order, without duplicates. Accepts LF or
    // CR LF, lines of type 5 and 6 (leading digits of the first field), double quotes around or
    // inside the host; skips the header, short pieces and lines with fewer than four fields.
    static QStringList read(const QByteArray &bytes);

    // "host", or "host:port" when the port is not 443.
    static QString hostSpec(const QString &host, int port);

    // The list's name: the file name without its directory and without its last extension.
    static QString listName(const QString &fileName);

    // The directory remembered for the next file dialog: the part before the last "/" (the whole
    // name when there is none). Nothing for a one-character name: the remembered directory then
    // stays as it is.
    static std::optional<QString> directoryOf(const QString &fileName);

    // The leading integer of a field as the C library's atoi reads it: leading white space, an
    // optional sign, then digits; 0 when there are none. Saturates instead of overflowing.
    static long long leadingInteger(const QByteArray &field);
};
