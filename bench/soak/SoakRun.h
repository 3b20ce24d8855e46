#pragma once

#include "SoakDialogs.h"
#include "SoakFleet.h"
#include "SoakHeartbeat.h"
#include "SoakMemory.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

class lwStudioMainForm;
struct theLwConnection;

// The soak run: the real main window, offscreen, on a fleet of stand-in lock systems for a
// given time, doing what an administrator's console does all day. The poll timer runs as in
// real use; on top of it the run marks systems for a fresh read, presses "Aktualisieren" on
// systems that are offline, changes the administrator's password on every online system and
// back, and exports the online systems to PDF, HTML and CSV. Meanwhile it samples memory and
// the GUI thread's heartbeat, and in the end prints a report.
class SoakRun : public QObject {
    Q_OBJECT
public:
    struct Options {
        double seconds = 600;
        double timeScale = 0.1;    // time base of the protocol limits and the watchdog
        double warmFraction = 0.2; // of the run, before memory must stay flat
        double flatKbPerMin = 256; // largest growth after warm-up that counts as flat
        int repollEveryS = 3;
        int repollBatch = 10;
        int reloadEveryS = 10;
        int unifyEveryS = 60;
        int exportEveryS = 45;
        int sampleEveryS = 2;
        // Ends the process right after the report, keeping the window and its data: a heap
        // profiler then lists everything the console holds at the end as not freed.
        bool skipTeardown = false;
        // Every memory sample as a line of CSV (seconds, resident kB, heap kB, descriptors,
        // threads), written as it is taken; none when empty.
        QString samplesFile;
        // Activities switched off, to find which one a memory growth comes with.
        bool rereads = true;   // systems marked for a fresh read of their member list
        bool pages = true;     // lock user pages opened in the detail pane
        bool reloads = true;   // "Aktualisieren" on offline systems
        bool passwords = true; // password cycles
        bool exports = true;   // export cycles
        SoakFleet::Plan fleet;
    };

    explicit SoakRun(const Options &options);
    ~SoakRun() override;

    // Runs the whole soak and prints the report; 0 when it ran to its end.
    int run();

private:
    struct Step {
        QString name;
        int everyS = 0;
        qint64 dueMs = 0;
        std::function<void()> act;
    };

    bool setUp();
    void schedule();
    // Runs the due step with the longest wait, at most one at a time.
    void runStep(Step &step);
    void repoll();
    void reloadOffline();
    void passwordCycle();
    bool changePassword(const QString &newPassword);
    void exportCycle();
    bool waitUntil(const std::function<bool()> &done, int ms);
    void takeSample();
    void report();
    void tearDown();

    Options m_options;
    std::unique_ptr<SoakFleet> m_fleet;
    std::unique_ptr<lwStudioMainForm> m_window;
    SoakHeartbeat m_heartbeat;
    SoakMemory m_memory;
    std::unique_ptr<SoakDialogs> m_dialogs;
    QTemporaryDir m_exportDir;
    QElapsedTimer m_clock;
    QTimer m_scheduler;
    QTimer m_sampler;
    QFile m_samplesOut;
    QList<Step> m_steps;
    bool m_busy = false;
    bool m_finished = false;
    double m_startupMs = 0;
    int m_repollNext = 0;

    // What the run did.
    qint64 m_rereads = 0; // systems marked for a fresh read of their member list
    qint64 m_reloads = 0; // "Aktualisieren" on an offline system
    qint64 m_memberPages = 0;
    int m_unifyCycles = 0; // password changed to a new one and back
    int m_unifyFailed = 0;
    int m_unifySkipped = 0;
    QHash<QString, int> m_exports; // by format
    int m_exportFailed = 0;
    QStringList m_exportFailures;
    int m_answerMismatches = 0; // queued message box answers that were not used up
    int m_healthyOnlineEnd = 0;
    int m_healthy = 0;
    int m_onlineEnd = 0;
};
