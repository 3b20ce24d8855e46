#include "PaintPacer.h"

#include <QWidget>

PaintPacer::PaintPacer(QWidget *widget, int intervalMs)
    : QObject(widget), m_widget(widget), m_intervalMs(intervalMs) {
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, &PaintPacer::resume);
}

void PaintPacer::hold() {
    // Someone else holding the widget's painting (a search filtering the rows) keeps it.
    if (m_held || !m_widget->updatesEnabled())
        return;
    m_widget->setUpdatesEnabled(false);
    m_held = true;
}

void PaintPacer::release() {
    if (!m_held || m_due.isActive())
        return;
    const qint64 wait = m_sinceResume.isValid() ? m_intervalMs - m_sinceResume.elapsed() : 0;
    if (wait <= 0)
        resume();
    else
        m_due.start(int(wait));
}

void PaintPacer::resume() {
    m_due.stop();
    m_held = false;
    m_widget->setUpdatesEnabled(true); // repaints the whole widget once
    m_sinceResume.start();
}
