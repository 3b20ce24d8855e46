// A race planted on purpose, built only in the ThreadSanitizer tree: a worker on the global
// thread pool (the way the console's polling and export workers run) and the main thread both
// write one plain counter with nothing ordering them. The test passes only when
// ThreadSanitizer reports it, which proves that the suppressions for Qt's own libraries
// (tests/tsan-qt.supp) do not hide a race in the project's code.
#include <QCoreApplication>
#include <QtConcurrent>

#include <cstdio>

namespace {

struct Counter {
    int value = 0;
};

__attribute__((noinline)) void bump(Counter *counter) {
    counter->value = counter->value + 1;
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    Counter counter;
    QFuture<void> worker = QtConcurrent::run([&counter] {
        for (int i = 0; i < 100000; ++i)
            bump(&counter);
    });
    for (int i = 0; i < 100000; ++i)
        bump(&counter);
    worker.waitForFinished();
    std::printf("counter %d\n", counter.value);
    return 0;
}
