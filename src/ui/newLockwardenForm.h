#pragma once

#include "DraggableDialog.h"
#include <QString>

namespace Ui {
class newLockwardenForm;
}

// Asks for the host ("host" or "host:port") of one lock system to add. Frameless grey panel with
// the lock picture over its left edge, draggable anywhere like the message box.
class newLockwardenForm : public DraggableDialog {
    Q_OBJECT
public:
    explicit newLockwardenForm(QWidget *parent = nullptr);
    ~newLockwardenForm() override;

    bool isAccepted() const { return m_accepted; }
    // The line edit's text as typed: not trimmed, not checked.
    QString text() const;

public Q_SLOTS:
    void baccept();
    void breject();

private:
    Ui::newLockwardenForm *ui;
    bool m_accepted = false;
};
