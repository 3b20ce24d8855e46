#pragma once

#include <QList>

// Samples of the process's resident memory (VmRSS), the heap in use (what the allocator has
// handed out and not got back), open file descriptors and threads over the run, and what they
// say once the warm-up is over: the least-squares growth per minute of the samples after
// warm-up, and the levels at the end of the warm-up and at the end. Resident memory also holds
// what the allocator keeps after a free; the heap in use is what a leak would raise.
class SoakMemory {
public:
    struct Sample {
        double seconds = 0;
        qint64 rssKb = 0;
        qint64 heapKb = 0;
        int fds = 0;
        int threads = 0;
    };

    struct Verdict {
        qint64 peakKb = 0;  // largest sample, or the kernel's high-water mark when larger
        qint64 finalKb = 0; // last sample
        qint64 warmKb = 0;  // median of the samples around the end of the warm-up
        qint64 endKb = 0;   // median of the last tenth of the samples
        double growthKbPerMin = 0;
        qint64 warmHeapKb = 0;
        qint64 endHeapKb = 0;
        qint64 peakHeapKb = 0;
        double heapGrowthKbPerMin = 0;
        int warmFds = 0;
        int endFds = 0;
        int warmThreads = 0;
        int endThreads = 0;
        int samples = 0;
    };

    void sample(double seconds);
    // `warmFraction` of the run (0..1) counts as warm-up.
    Verdict verdict(double warmFraction) const;
    const QList<Sample> &samples() const { return m_samples; }

    static qint64 statusField(const char *field);
    static int openFileDescriptors();
    // Bytes the allocator has handed out and not got back, in kB (-1 where unknown).
    static qint64 heapInUseKb();

private:
    QList<Sample> m_samples;
};
