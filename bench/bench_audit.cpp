// The console's audit trail:
// - one append (written and handed to the kernel before it returns) on the GUI thread, median
//   and 99th percentile of 2000, against writing and flushing the same line with a plain QFile
//   kept open (no chain, no lock, no reopen);
// - checking the chain of 100,000 entries (about 36 MB in 4 files, rotated at 10 MB) with the
//   verifier the command line and the window use, against reading the same files and hashing
//   their bytes once with SHA-256 (the least any hash chain over them needs).

#include "BenchSupport.h"
#include "TestSupport.h"

#include "audit/AuditAction.h"
#include "audit/AuditChain.h"
#include "audit/AuditEntry.h"
#include "audit/AuditLog.h"
#include "audit/AuditVerifier.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int Appends = 2000;
constexpr int Entries = 100000;

AuditEntry sample(int number) {
    return AuditEntry::of(AuditAction::remoteRelease)
        .onSystem(QStringLiteral("192.168.10.27:443"), QStringLiteral("Tresor Hauptkasse"))
        .withPerson(770000 + number, number % 900 + 1)
        .withCode(0);
}

double medianOf(std::vector<double> values) {
    return Bench::quantile(std::move(values), 0.5);
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    LwTest::isolateSettings();
    QTemporaryDir dir;

    // One append on this (the GUI) thread.
    AuditLog log(dir.filePath(QStringLiteral("append")));
    log.setConsoleUser(4711);
    std::vector<double> appendMs;
    for (int i = 0; i < Appends; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (log.record(sample(i)) != 0) {
            std::fprintf(stderr, "append failed\n");
            return 1;
        }
        appendMs.push_back(Bench::msSince(timer));
    }
    const QByteArray line =
        AuditChain::seal(AuditChain::zeroHash(), sample(1).members()) + QByteArray("\n");
    QFile plain(dir.filePath(QStringLiteral("plain.jsonl")));
    if (!plain.open(QIODevice::WriteOnly | QIODevice::Append))
        return 1;
    std::vector<double> plainMs;
    for (int i = 0; i < Appends; ++i) {
        QElapsedTimer timer;
        timer.start();
        plain.write(line);
        plain.flush();
        plainMs.push_back(Bench::msSince(timer));
    }
    const double append = medianOf(appendMs);
    const double reference = medianOf(plainMs);
    Bench::row(QStringLiteral("7 · audit trail: one append, written and flushed on the GUI "
                              "thread (median of %1)")
                   .arg(Appends),
               Bench::ms(append), QStringLiteral("QFile write + flush ") + Bench::ms(reference),
               Bench::ratio(append / std::max(reference, 1e-6)), QStringLiteral("≤ 1 ms"),
               append <= 1.0);
    const double append99 = Bench::quantile(appendMs, 0.99);
    const double reference99 = Bench::quantile(plainMs, 0.99);
    Bench::row(QStringLiteral("7 · audit trail: one append, 99th percentile"), Bench::ms(append99),
               QStringLiteral("QFile write + flush ") + Bench::ms(reference99),
               Bench::ratio(append99 / std::max(reference99, 1e-6)), QStringLiteral("informative"),
               true);

    // Checking 100,000 entries.
    const QString trail = dir.filePath(QStringLiteral("trail"));
    {
        AuditLog writer(trail);
        writer.setConsoleUser(4711);
        for (int i = 0; i < Entries; ++i) {
            if (writer.record(sample(i)) != 0) {
                std::fprintf(stderr, "writing the trail failed\n");
                return 1;
            }
        }
    }
    const QStringList files = AuditLog::chainFiles(trail);
    qint64 bytes = 0;
    for (const QString &file : files)
        bytes += QFileInfo(file).size();
    AuditVerdict verdict;
    const double verifyMs = Bench::bestMs([&] { verdict = AuditVerifier::verify(files); }, 3);
    if (!verdict.intact() || verdict.entries != Entries) {
        std::fprintf(stderr, "%s\n", qPrintable(AuditVerifier::report(verdict)));
        return 1;
    }
    const double hashMs = Bench::bestMs(
        [&] {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            for (const QString &name : files) {
                QFile file(name);
                if (file.open(QIODevice::ReadOnly))
                    hash.addData(file.readAll());
            }
            (void)hash.result();
        },
        3);
    Bench::row(QStringLiteral("7 · audit trail: checking the chain of %1 entries (%2 MB in %3 "
                              "files), best of 3")
                   .arg(Entries)
                   .arg(double(bytes) / 1e6, 0, 'f', 1)
                   .arg(files.size()),
               Bench::ms(verifyMs),
               QStringLiteral("reading the files + one SHA-256 pass ") + Bench::ms(hashMs),
               Bench::ratio(verifyMs / std::max(hashMs, 1e-6)), QStringLiteral("≤ 1 s"),
               verifyMs <= 1000.0);
    return 0;
}
