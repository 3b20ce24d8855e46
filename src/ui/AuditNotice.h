#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class AuditLog;
class QStatusBar;
class lwMessageBox;

// Tells the administrator at once when the audit trail cannot be written: a message box that
// does not wait for an answer (the action goes on; an urgent release must not wait for a
// click) and a lasting status bar message. While writing fails, the held-back entries are
// tried again now and then, so the trail catches up without another action.
class AuditNotice : public QObject {
    Q_OBJECT
public:
    AuditNotice(AuditLog &log, QStatusBar *statusBar, QObject *parent = nullptr);
    ~AuditNotice() override;

    static QString headerText();
    static QString failureText(const QString &reason);
    static QString statusText(const QString &reason);
    static QString recoveredText(int heldBack, int dropped);

    // How often held-back entries are tried again (real time, scaled for tests).
    static constexpr int retrySeconds = 5;

private:
    void failed(const QString &reason);
    void recovered(int heldBack, int dropped);

    AuditLog &m_log;
    QStatusBar *m_statusBar;
    QTimer m_retry;
    QPointer<lwMessageBox> m_box;
};
