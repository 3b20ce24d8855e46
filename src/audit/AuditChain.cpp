/*
 * Builds and checks single lines of the hash-chained audit trail. seal hashes the line closed with
 * a brace, then opens it again and appends that hash as the last member. check rebuilds exactly
 * those bytes from a stored line and compares both hashes. Both rely on the fixed lengths of the
 * prefix and suffix around the two 64-digit hashes.
 */
#include "AuditChain.h"

#include <QCryptographicHash>

namespace {

constexpr char prevHead[] = "{\"prev\":\"";
constexpr char hashHead[] = ",\"hash\":\"";

bool isLowerHex(QByteArrayView text) {
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

QByteArray AuditChain::zeroHash() {
    return QByteArray(HashLength, '0');
}

QByteArray AuditChain::sha256Hex(QByteArrayView bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// prev is copied in without any check of its length or digits; a wrong one is only noticed later,
// when check reports the line as Malformed.
QByteArray AuditChain::seal(QByteArrayView prev, QByteArrayView members) {
    QByteArray line;
    line.reserve(PrefixLength + members.size() + SuffixLength);
    line += prevHead;
    line += prev;
    line += "\",";
    line += members;
    line += '}';
    const QByteArray own = sha256Hex(line);
    line.chop(1);
    line += hashHead;
    line += own;
    line += "\"}";
    return line;
}

// The offset 9 used below is the length of both prevHead and hashHead. The tests run in order, so
// a line that has been changed reports Changed even if its link is also wrong.
AuditChain::Check AuditChain::check(QByteArrayView line, QByteArrayView prev) {
    if (line.size() < PrefixLength + SuffixLength || !line.startsWith(prevHead) ||
        line.at(PrefixLength - 2) != '"' || line.at(PrefixLength - 1) != ',')
        return Malformed;
    const QByteArrayView suffix = line.last(SuffixLength);
    if (!suffix.startsWith(hashHead) || !suffix.endsWith("\"}"))
        return Malformed;
    const QByteArrayView own = suffix.sliced(9, HashLength);
    const QByteArrayView linked = line.sliced(9, HashLength);
    if (!isLowerHex(own) || !isLowerHex(linked))
        return Malformed;

    // The line without its hash member: everything before ,"hash": and the closing brace.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Cutting off the suffix and adding "}" gives exactly the bytes that seal hashed.
    hash.addData(line.first(line.size() - SuffixLength));
    hash.addData(QByteArrayView("}"));
    if (hash.result().toHex() != own)
        return Changed;
    return linked == prev ? Intact : Unlinked;
}
