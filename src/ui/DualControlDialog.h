#pragma once

#include "settings/Configurations.h"

#include <QDialog>
#include <QList>

#include <array>

namespace Ui {
class DualControlDialog;
}
class QCheckBox;
struct theLwConnection;

// "Vier-Augen-Prinzip...": which critical actions need a second administrator. Once any is on,
// changing the settings needs a second person as well, proven at the lock systems online.
class DualControlDialog : public QDialog {
    Q_OBJECT
public:
    DualControlDialog(const QList<theLwConnection *> &systems, QWidget *parent = nullptr);
    ~DualControlDialog() override;

    void accept() override;

    // "release=1 deactivate=0 password=0 stdRights=0 apply=1": the settings for the trail.
    static QString settingsDetail();

private:
    QCheckBox *box(Configurations::DualControlAction action) const;

    Ui::DualControlDialog *ui;
    QList<theLwConnection *> m_systems;
};
