/*
 * Tests the global time scale in Utils, Utils::controllerVariantName and Utils::sleep. The
 * scaledMs rows show that a time is multiplied by the scale and rounded. A positive result never
 * drops below 1 ms, zero or negative input gives 0, results are clamped to INT_MAX, and a negative
 * scale counts as real time. The scale is shared by the whole process, so cleanup puts it back to
 * 1.0 after every row.
 */
#include "util/Utils.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <climits>
#include <thread>
#include <vector>

class TestUtils : public QObject {
    Q_OBJECT

private slots:
    // Without this reset, a row's scale would carry over into the next row and into later tests.
    void cleanup() { Utils::setTimeScale(1.0); }

    void scaledMs_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<int>("expected");
        QTest::newRow("real time") << 1.0 << qint64(20000) << 20000;
        QTest::newRow("zero stays zero") << 0.01 << qint64(0) << 0;
        QTest::newRow("negative is zero") << 1.0 << qint64(-5) << 0;
        QTest::newRow("scaled down") << 0.05 << qint64(60000) << 3000;
        // 1500 × 0.001 = 1.5, which is rounded to 2.
        QTest::newRow("rounded") << 0.001 << qint64(1500) << 2;
        // 100 × 0.0001 = 0.01 ms, which is raised to the 1 ms floor.
        QTest::newRow("never below 1 ms") << 0.0001 << qint64(100) << 1;
        QTest::newRow("scaled up") << 2.0 << qint64(300) << 600;
        // 300000000000 × 1000 is far beyond int, so the result is clamped.
        QTest::newRow("clamped to int") << 1000.0 << qint64(300000000000) << INT_MAX;
        // A negative scale is treated as 1.0, so 1000 stays 1000.
        QTest::newRow("invalid scale is real time") << -1.0 << qint64(1000) << 1000;
    }
    void scaledMs() {
        QFETCH(double, scale);
        QFETCH(qint64, ms);
        QFETCH(int, expected);
        Utils::setTimeScale(scale);
        QCOMPARE(Utils::scaledMs(ms), expected);
    }

    void timeScaleDefaultsToRealTime() {
        // This holds only because cleanup has put back the real-time scale after every earlier
        // test.
        QCOMPARE(Utils::timeScale(), 1.0);
        Utils::setTimeScale(0.25);
        QCOMPARE(Utils::timeScale(), 0.25);
    }

    void controllerVariantName_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "unbekannt";
        QTest::newRow("1") << 1 << "TX41";
        QTest::newRow("2") << 2 << "TX42";
        QTest::newRow("3") << 3 << "TY41";
        QTest::newRow("4") << 4 << "TY42";
        // Only codes 1 to 4 have names; 0, 5 and -1 all give "unbekannt".
        QTest::newRow("5") << 5 << "unbekannt";
        QTest::newRow("-1") << -1 << "unbekannt";
    }
    void controllerVariantName() {
        QFETCH(int, code);
        QFETCH(QString, name);
        QCOMPARE(Utils::controllerVariantName(code), name);
    }

    // The sleep must last at least the time asked for (no upper bound: the machine may be busy).
    void sleepWaitsAtLeastTheTime_data() {
        QTest::addColumn<int>("ms");
        QTest::newRow("0") << 0;
        QTest::newRow("30") << 30;
        QTest::newRow("120") << 120;
    }
    void sleepWaitsAtLeastTheTime() {
        QFETCH(int, ms);
        QElapsedTimer timer;
        timer.start();
        Utils::sleep(ms);
        QVERIFY2(timer.elapsed() >= ms, qPrintable(QString::number(timer.elapsed())));
    }

    // Threads sleeping at once on the shared helper each wait at least their own time.
    void concurrentSleepers() {
        QElapsedTimer timer;
        timer.start();
        std::vector<std::thread> sleepers;
        std::atomic<int> done{0};
        for (int i = 0; i < 4; ++i) {
            // Each thread times its own sleep, and done counts only those that lasted at least 50
            // ms, so all four must pass.
            sleepers.emplace_back([&done] {
                QElapsedTimer own;
                own.start();
                Utils::sleep(50);
                if (own.elapsed() >= 50)
                    ++done;
            });
        }
        for (auto &sleeper : sleepers)
            sleeper.join();
        QCOMPARE(done.load(), 4);
    }
};

QTEST_GUILESS_MAIN(TestUtils)
#include "tst_utils.moc"
