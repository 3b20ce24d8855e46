/*
 * Reads the process's own figures from /proc/self and glibc's allocator statistics, keeps one
 * sample per call to sample(), and turns the samples into a Verdict. verdict() takes the run's
 * length from the last sample and derives three windows from it: around the end of the warm-up,
 * the last tenth, and everything from the end of the warm-up on. The last window feeds two
 * least-squares slopes in kB per minute.
 */
#include "SoakMemory.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Least-squares slope of y over x.
class Slope {
public:
    void add(double x, double y) {
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    double value() const {
        const double denominator = n * sxx - sx * sx;
        // Fewer than three points, or all points at one x, give 0. Example: (0, 100), (1, 110),
        // (2, 120) gives (3·350 − 3·330) / (3·5 − 9) = 60 / 6 = 10.
        return n >= 3 && denominator > 0 ? (n * sxy - sx * sy) / denominator : 0;
    }

private:
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
};

template <typename T> T median(QList<T> values) {
    if (values.isEmpty())
        return T();
    std::sort(values.begin(), values.end());
    // For an even count this is the upper of the two middle values: {1, 2, 3, 4} gives 3. An empty
    // list gives 0.
    return values[values.size() / 2];
}

} // namespace

qint64 SoakMemory::statusField(const char *field) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The name is matched together with its colon, so a line such as "VmRSS:   12345 kB" yields
    // 12345. An absent field or an unreadable file gives −1.
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

int SoakMemory::openFileDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

qint64 SoakMemory::heapInUseKb() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    // Bytes in use from the arenas plus those in separately mapped blocks, converted to kB.
    return qint64((info.uordblks + info.hblkhd) / 1024);
#else
    return -1;
#endif
}

void SoakMemory::sample(double seconds) {
    m_samples.append({seconds, statusField("VmRSS"), heapInUseKb(), openFileDescriptors(),
                      int(statusField("Threads"))});
}

SoakMemory::Verdict SoakMemory::verdict(double warmFraction) const {
    Verdict v;
    v.samples = int(m_samples.size());
    if (m_samples.isEmpty())
        return v;
    const double total = m_samples.last().seconds;
    // Example: a 3600 s run with warmFraction 0.25 ends its warm-up at 900 s. The warm window is
    // then 720–1080 s, the end window starts at 3240 s, and the slopes use the samples from 900 s
    // on.
    const double warmEnd = total * warmFraction;
    QList<qint64> warmRss, endRss, warmHeap, endHeap;
    QList<int> warmFds, endFds, warmThreads, endThreads;
    Slope rss, heap;
    for (const Sample &s : m_samples) {
        v.peakKb = std::max(v.peakKb, s.rssKb);
        v.peakHeapKb = std::max(v.peakHeapKb, s.heapKb);
        // Around the end of the warm-up: the samples within 5 % of the run on either side.
        if (std::abs(s.seconds - warmEnd) <= total * 0.05) {
            warmRss << s.rssKb;
            warmHeap << s.heapKb;
            warmFds << s.fds;
            warmThreads << s.threads;
        }
        if (s.seconds >= total * 0.9) {
            endRss << s.rssKb;
            endHeap << s.heapKb;
            endFds << s.fds;
            endThreads << s.threads;
        }
        if (s.seconds >= warmEnd) {
            // x is in minutes, so the slope comes out in kB per minute.
            rss.add(s.seconds / 60.0, double(s.rssKb));
            heap.add(s.seconds / 60.0, double(s.heapKb));
        }
    }
    // VmHWM is read now, when the verdict is built, and can only raise the peak; a failed read
    // (−1) changes nothing.
    v.peakKb = std::max(v.peakKb, statusField("VmHWM"));
    v.finalKb = m_samples.last().rssKb;
    v.warmKb = median(warmRss);
    v.endKb = median(endRss);
    v.warmHeapKb = median(warmHeap);
    v.endHeapKb = median(endHeap);
    v.warmFds = median(warmFds);
    v.endFds = median(endFds);
    v.warmThreads = median(warmThreads);
    v.endThreads = median(endThreads);
    v.growthKbPerMin = rss.value();
    v.heapGrowthKbPerMin = heap.value();
    return v;
}
