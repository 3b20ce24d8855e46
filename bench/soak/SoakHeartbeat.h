#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// A 10 ms timer on the GUI thread: how late its ticks come is how long the thread's event loop
// was stalled. Each stall is put down to the activities that ran during it (the soak run names
// what it is doing), so the worst one can be traced to a command.
class SoakHeartbeat : public QObject {
    Q_OBJECT
public:
    static constexpr int intervalMs = 10;

    SoakHeartbeat();
    void start();
    void stop();
    // What the soak run does from now on ("idle" between its steps).
    void setActivity(const QString &activity);

    double worstLateMs() const { return m_worst; }
    QString worstActivity() const { return m_worstActivity; }
    double worstAtSeconds() const { return m_worstAt; }
    // Worst stall seen while each activity ran.
    QHash<QString, double> worstByActivity() const { return m_byActivity; }
    // Number of stalls longer than 50, 100, 250 and 1000 ms.
    QList<int> stallsOver() const { return m_over; }
    static QList<int> stallLimitsMs() { return {50, 100, 250, 1000}; }
    qint64 ticks() const { return m_ticks; }

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_run;
    QElapsedTimer m_last;
    QString m_activity = QStringLiteral("idle");
    QStringList m_during; // activities that ran since the last tick
    double m_worst = 0;
    QString m_worstActivity;
    double m_worstAt = 0;
    QHash<QString, double> m_byActivity;
    QList<int> m_over = {0, 0, 0, 0};
    qint64 m_ticks = 0;
};
