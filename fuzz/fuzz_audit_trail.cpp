// An audit trail file as an auditor hands it to the verifier, or the viewer reads it: any bytes.
#include "FuzzCheck.h"

#include "audit/AuditChain.h"
#include "audit/AuditEntry.h"
#include "audit/AuditTableModel.h"
#include "audit/AuditVerifier.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    const AuditVerdict verdict = AuditVerifier::verifyBytes(bytes);
    LW_FUZZ_CHECK(verdict.entries <= bytes.count('\n'));
    if (verdict.intact()) {
        // Every line was checked, and each one ended with a line feed.
        LW_FUZZ_CHECK(bytes.isEmpty() || bytes.endsWith('\n'));
        LW_FUZZ_CHECK(verdict.entries == bytes.count('\n'));
        LW_FUZZ_CHECK(verdict.lastHash.size() == AuditChain::HashLength);
    } else {
        LW_FUZZ_CHECK(verdict.line == verdict.entries + 1);
    }

    // What the viewer reads, the trail writes back on lines of their own that check as intact;
    // read and written once more, the bytes stay the same (the first writing may normalise
    // text, such as a lone surrogate, but never loses an entry).
    const auto write = [](const QList<AuditEntry> &list) {
        QByteArray out;
        QByteArray prev = AuditChain::zeroHash();
        for (const AuditEntry &entry : list) {
            const QByteArray members = entry.members();
            LW_FUZZ_CHECK(!members.contains('\n'));
            const QByteArray line = AuditChain::seal(prev, members);
            LW_FUZZ_CHECK(AuditChain::check(line, prev) == AuditChain::Intact);
            prev = AuditChain::sha256Hex(line);
            out += line + '\n';
        }
        return out;
    };
    QList<AuditEntry> entries;
    AuditTableModel::parse(bytes, entries);
    const QByteArray written = write(entries);
    const AuditVerdict again = AuditVerifier::verifyBytes(written);
    LW_FUZZ_CHECK(again.intact() && again.entries == entries.size());
    QList<AuditEntry> back;
    LW_FUZZ_CHECK(AuditTableModel::parse(written, back) == 0);
    LW_FUZZ_CHECK(back.size() == entries.size());
    LW_FUZZ_CHECK(write(back) == written);
    return 0;
}
