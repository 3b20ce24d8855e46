#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// Answers the modal dialogs the soak run's commands open, as the administrator would: the
// password dialog of the password change and the export's file dialog (with the overwrite
// question). Any other modal dialog is unexpected: it is counted, named and closed after a
// few seconds so that the run goes on.
class SoakDialogs : public QObject {
    Q_OBJECT
public:
    SoakDialogs();

    // The next password dialog gets these texts (old, new, new again) and "Ok".
    void planPassword(const QString &oldPassword, const QString &newPassword);
    // The next save dialog gets this path.
    void planSaveFile(const QString &path);
    // Forgets a plan that no dialog used; true when there was one.
    bool dropPlans();

    int answered() const { return m_answered; }
    int unexpected() const { return m_unexpectedTitles.size(); }
    QStringList unexpectedTitles() const { return m_unexpectedTitles; }

private:
    void look();

    QTimer m_timer;
    QString m_oldPassword;
    QString m_newPassword;
    QString m_savePath;
    QObject *m_seen = nullptr; // an unplanned modal dialog, and for how many looks
    int m_seenLooks = 0;
    int m_answered = 0;
    QStringList m_unexpectedTitles;
};
