#pragma once

#include "DraggableDialog.h"
#include <QList>
#include <QString>

namespace Ui {
class lwMessageBox;
}

// The console's one dialog for messages, questions, working indicators and progress: a
// frameless grey panel with a large icon over its left edge, draggable anywhere.
class lwMessageBox : public DraggableDialog {
    Q_OBJECT
public:
    enum MessageIcon : int {
        IconAlert = 0,
        IconError = 1,
        IconQuestion = 2,
        IconWorking = 3,
        IconTime = 4,
    };
    enum MessageButtons : int {
        ButtonsOk = 0,
        ButtonsOkCancel = 1,
        ButtonsCancel = 2,
        ButtonsNone = 3,
        ButtonsProgress = 4,
        ButtonsYesNo = 5,
    };

    lwMessageBox(const QString &header, const QString &message, int icon, int buttons);
    ~lwMessageBox() override;

    QString header() const { return m_header; }
    QString message() const { return m_message; }

    void setProgress(int value);
    // Header and message are shown as plain text. A message built as HTML by the caller (every
    // outside text in it escaped) is shown formatted after this call.
    void setRichTextMessage();
    // Grows the panel downwards until the whole message fits (for long texts such as a
    // certificate's details); the width stays.
    void growToFitMessage();

    // Runs the box modally, or answers it at once when a test queued an answer.
    int exec() override;

    // "Speichern": the file was written, or could not be (the end of every export).
    static void reportSaved(bool written);

    // Test seam: the next exec() calls return these results (1 accept, 0 reject) without
    // showing the box, and are logged with the box's texts.
    struct Answered {
        QString header;
        QString message;
        int icon = 0;
        int buttons = 0;
        int result = 0;
    };
    static void setNextAnswer(int result);
    static int pendingAnswers();
    static QList<Answered> takeAnswered();
    static void clearAnswers();

private:
    Ui::lwMessageBox *ui;
    QString m_header;
    QString m_message;
    int m_icon;
    int m_buttons;
};
