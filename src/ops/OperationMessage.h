#pragma once

#include <QString>

// A question an operation asks, or a message it leaves for the administrator: the texts as
// they are shown (translated), with the kind of icon and the buttons. The values of Icon and
// Buttons are those of the window's message box.
struct OperationMessage {
    enum Icon : int { Alert = 0, Error = 1, Question = 2, Time = 4 };
    enum Buttons : int { Ok = 0, OkCancel = 1, Cancel = 2, YesNo = 5 };

    QString header;
    QString text;
    Icon icon = Alert;
    Buttons buttons = Cancel;

    bool isEmpty() const { return text.isEmpty(); }
};
