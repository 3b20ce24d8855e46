#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The hash chain of the audit trail. Every line is one JSON object
//     {"prev":"<hash of the line before>",<the entry's members>,"hash":"<own hash>"}
// where both hashes are lowercase hex SHA-256: "prev" over the previous line's bytes without
// its line feed (64 zeros before the very first line; the first line of a rotated file holds
// the last hash of the file before it), "hash" over this line's bytes without its
// ,"hash":"…" member. A changed line no longer matches its own hash; a removed, moved or
// inserted line (or a missing file) no longer matches the "prev" of the line after it.
class AuditChain {
public:
    static constexpr int HashLength = 64;

    // The "prev" of the very first line.
    static QByteArray zeroHash();
    // Lowercase hex SHA-256 of `bytes`.
    static QByteArray sha256Hex(QByteArrayView bytes);

    // The complete line (without its line feed) for `members` after a line with hash `prev`.
    static QByteArray seal(QByteArrayView prev, QByteArrayView members);

    enum Check : int {
        Intact = 0,
        Malformed = 1, // not a line of the trail at all
        Changed = 2,   // the line does not match its own hash
        Unlinked = 3,  // "prev" is not the hash of the line before
    };
    // Checks one line (without line feed) that should follow a line with hash `prev`.
    static Check check(QByteArrayView line, QByteArrayView prev);

private:
    // ,"hash":"<64 hex digits>"}
    static constexpr int SuffixLength = 9 + HashLength + 2;
    // {"prev":"<64 hex digits>",
    static constexpr int PrefixLength = 9 + HashLength + 2;
};
