#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

// Repaints a widget at most once per interval while its contents change in bursts: a fleet
// coming online rebuilds hundreds of lock systems' rows a second, and painting the tree after
// each of them took half of the GUI thread's time. The rows themselves change at once; only
// the painting of them waits, a fraction of the interval at most.
class PaintPacer : public QObject {
public:
    PaintPacer(QWidget *widget, int intervalMs);

    // Call before changing the widget's contents: holds its painting back.
    void hold();
    // Call after the change: paints now when the last paint let through is at least the
    // interval ago, else when the interval has passed.
    void release();
    // Painting is held back now and will be let through by release() or its timer.
    bool held() const { return m_held; }

private:
    void resume();

    QWidget *m_widget;
    int m_intervalMs;
    QTimer m_due;
    QElapsedTimer m_sinceResume;
    bool m_held = false;
};
