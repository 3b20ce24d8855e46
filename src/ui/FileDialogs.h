#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

class QWidget;

// The platform's file dialogs and question box as the lock list commands use them, in one place
// so that tests can answer them without a native dialog: a queued answer is returned at once and
// the dialog's texts are logged instead.
class FileDialogs {
public:
    static QString saveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                const QString &filter);
    static QString openFileName(QWidget *parent, const QString &caption, const QString &directory,
                                const QString &filter);
    static QMessageBox::StandardButton question(QWidget *parent, const QString &title,
                                                const QString &text,
                                                QMessageBox::StandardButtons buttons);

    // Test seam. Each entry records one dialog that was answered from the queues.
    struct Asked {
        enum Kind { Save, Open, Question };
        Kind kind = Save;
        QString caption; // caption or title
        QString text;    // start directory, or the question's text
        QString filter;
        int buttons = 0; // the question's buttons
    };
    // The next file dialog returns `fileName` (an empty name: the dialog was cancelled).
    static void setNextFileName(const QString &fileName);
    // The next question box returns `button`.
    static void setNextAnswer(QMessageBox::StandardButton button);
    static int pendingAnswers();
    static QList<Asked> takeAsked();
    static void clearAnswers();
};
