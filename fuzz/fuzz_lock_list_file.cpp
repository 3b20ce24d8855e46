// A lock list file as the user opens it: any bytes, read line piece by line piece.
#include "FuzzCheck.h"

#include "locks/LockListFile.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QStringList hosts = LockListFile::read(bytes);

    QSet<QString> seen;
    QStringList writable;
    for (const QString &host : hosts) {
        // A host is one field of one line, with its quotes removed.
        LW_FUZZ_CHECK(!host.contains(QLatin1Char('\t')));
        LW_FUZZ_CHECK(!host.contains(QLatin1Char('"')));
        LW_FUZZ_CHECK(!host.contains(QLatin1Char('\n')));
        LW_FUZZ_CHECK(!seen.contains(host));
        seen.insert(host);
        // "5", a tab, the host, three tabs and CR LF still fit into one piece.
        if (host.toUtf8().size() + 7 <= LockListFile::PieceLimit)
            writable.append(host);
    }

    // What the console writes, it reads back unchanged.
    LW_FUZZ_CHECK(LockListFile::read(LockListFile::write(writable)) == writable);
    return 0;
}
