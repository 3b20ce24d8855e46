// The one wait helper: ends on its condition, its deadline, its context, and at once when the
// application quits; wakes from other threads; never spins (a wait costs next to no CPU time).
#include "util/Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

#include <time.h>

namespace {

qint64 threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Runs `body` inside the application's own event loop, as the console's commands run, and
// returns once it is done (or the application was told to quit).
void insideMainLoop(const std::function<void()> &body) {
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
        body();
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
}

// Emits `tick` without pause, on the thread that runs it, until told to stop.
class Ticker : public QObject {
    Q_OBJECT
public:
    std::atomic<bool> stop{false};
    std::atomic<int> ticks{0};
    void run() {
        while (!stop.load()) {
            ++ticks;
            emit tick();
        }
    }
Q_SIGNALS:
    void tick();
};

} // namespace

class TestWait : public QObject {
    Q_OBJECT

private slots:
    void init() { Wait::resetQuitting(); }
    void cleanup() { Wait::resetQuitting(); }

    void endsOnConditionDeadlineAndContext_data() {
        QTest::addColumn<bool>("onEventLoop");
        QTest::newRow("event loop") << true;
        QTest::newRow("blocking thread") << false;
    }
    void endsOnConditionDeadlineAndContext() {
        QFETCH(bool, onEventLoop);
        Wait wait;
        std::atomic<bool> flag{false};
        Wait::Result done = Wait::TimedOut, timedOut = Wait::Done;
        qint64 cpuMs = 0, wallMs = 0;
        const auto run = [&] {
            // The condition becomes true from another thread after a while.
            std::thread setter([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                flag = true;
                wait.notify();
            });
            done = wait.until(QDeadlineTimer(5000), [&] { return flag.load(); });
            setter.join();
            QElapsedTimer wall;
            wall.start();
            const qint64 cpuAt = threadCpuMs();
            timedOut = wait.until(QDeadlineTimer(400), [] { return false; });
            cpuMs = threadCpuMs() - cpuAt;
            wallMs = wall.elapsed();
        };
        if (onEventLoop) {
            run();
        } else {
            std::thread worker(run);
            worker.join();
        }
        QCOMPARE(done, Wait::Done);
        QCOMPARE(timedOut, Wait::TimedOut);
        QVERIFY2(wallMs >= 390, qPrintable(QString::number(wallMs)));
        // A wait that spins burns its whole length on the CPU.
        QVERIFY2(cpuMs * 10 <= wallMs,
                 qPrintable(QStringLiteral("%1 ms CPU in %2 ms").arg(cpuMs).arg(wallMs)));
    }

    void contextDestroyedEndsTheWait() {
        Wait wait;
        auto *context = new QObject;
        QTimer::singleShot(50, context, [context] { context->deleteLater(); });
        QCOMPARE(wait.until(
                     QDeadlineTimer(5000), [] { return false; }, context),
                 Wait::ContextGone);
    }

    void forSignalEndsOnTheSignal() {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(30);
        QCOMPARE(Wait::forSignal(&timer, &QTimer::timeout, QDeadlineTimer(5000)), Wait::Done);
    }

    // Code that runs while a wait turns the event loop sees a greater depth: that is how an
    // operation tells its own nested calls from a second command arriving through the loop.
    void depthCountsEventLoopWaits() {
        QCOMPARE(Wait::depth(), 0);
        int inside = -1;
        QTimer::singleShot(10, [&] { inside = Wait::depth(); });
        Wait wait;
        wait.until(QDeadlineTimer(100), [&] { return inside >= 0; });
        QCOMPARE(inside, 1);
        QCOMPARE(Wait::depth(), 0);
    }

    void quitEndsEveryWait_data() {
        QTest::addColumn<bool>("byApplicationQuit");
        QTest::newRow("Wait::beginQuit") << false;
        QTest::newRow("QCoreApplication::quit") << true;
    }
    // A quit ends a running event-loop wait, a nested one below it, and a blocked pool thread;
    // later waits return at once instead of spinning until their deadlines.
    void quitEndsEveryWait() {
        QFETCH(bool, byApplicationQuit);
        Wait outerWait, innerWait, threadWait;
        Wait::Result outer = Wait::Done, inner = Wait::Done, onThread = Wait::Done,
                     later = Wait::Done;
        qint64 cpuMs = 0, wallMs = 0;
        std::thread blocked(
            [&] { onThread = threadWait.until(QDeadlineTimer(20000), [] { return false; }); });
        insideMainLoop([&] {
            QTimer::singleShot(20, [&] {
                QTimer::singleShot(100, [&] {
                    if (byApplicationQuit)
                        QCoreApplication::quit();
                    else
                        Wait::beginQuit();
                });
                inner = innerWait.until(QDeadlineTimer(20000), [] { return false; });
            });
            QElapsedTimer wall;
            wall.start();
            const qint64 cpuAt = threadCpuMs();
            outer = outerWait.until(QDeadlineTimer(20000), [] { return false; });
            later = outerWait.until(QDeadlineTimer(2000), [] { return false; });
            cpuMs = threadCpuMs() - cpuAt;
            wallMs = wall.elapsed();
        });
        blocked.join();
        QCOMPARE(inner, Wait::Quitting);
        QCOMPARE(outer, Wait::Quitting);
        QCOMPARE(later, Wait::Quitting);
        QCOMPARE(onThread, Wait::Quitting);
        QVERIFY(Wait::quitting());
        QVERIFY2(wallMs < 5000, qPrintable(QString::number(wallMs)));
        QVERIFY2(cpuMs * 10 <= std::max<qint64>(wallMs, 100),
                 qPrintable(QStringLiteral("%1 ms CPU in %2 ms").arg(cpuMs).arg(wallMs)));
    }

    // Waits that listen to a signal of another thread come and go while that thread emits it
    // without pause: notifications are under way whenever a wait ends, and none may reach a
    // wait that has ended.
    void notifyOnFromAnotherThread() {
        Ticker ticker;
        std::thread emitter([&ticker] { ticker.run(); });
        for (int i = 0; i < 2000; ++i) {
            auto wait = std::make_unique<Wait>();
            wait->notifyOn(&ticker, &Ticker::tick);
            const int seen = ticker.ticks.load();
            QCOMPARE(wait->until(QDeadlineTimer(5000), [&] { return ticker.ticks.load() > seen; }),
                     Wait::Done);
        }
        ticker.stop = true;
        emitter.join();
    }

    // A wait for work that ends because the application quits still waits for it.
    void shutdownWaitOutlastsTheQuit() {
        Wait::beginQuit();
        Wait wait;
        std::atomic<bool> ended{false};
        std::thread worker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ended = true;
            wait.notify();
        });
        QCOMPARE(wait.until(
                     QDeadlineTimer(5000), [&] { return ended.load(); }, nullptr, Wait::Shutdown),
                 Wait::Done);
        worker.join();
    }
};

QTEST_GUILESS_MAIN(TestWait)
#include "tst_wait.moc"
