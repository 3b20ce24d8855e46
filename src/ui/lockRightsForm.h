#pragma once

#include "settings/StdRights.h"

#include "DraggableDialog.h"

#include <array>

class QCheckBox;

namespace Ui {
class lockRightsForm;
}
struct theLwConnection;

// Edits the standard rights template: the rights per lock that a lock user copied from the
// staff directory receives, and the initial web password. The rights go to the settings, the
// password to the desktop's credential store; when no store is reachable the dialog says that
// the password is kept for this session only.
class lockRightsForm : public DraggableDialog {
    Q_OBJECT
public:
    explicit lockRightsForm(QWidget *parent = nullptr);
    ~lockRightsForm() override;

    // Ticks the boxes and fills the password field from a template.
    void showRights(const StdRights &rights);
    // The template the boxes and the password field describe now.
    StdRights collectRights() const;

    // What the dialog says when the credential store did not take the password
    // (StdPasswordStore::ResultSessionOnly or ResultFailed).
    static QString sessionOnlyText(int storeResult);

    // Shortest initial web password that is stored.
    static constexpr int minPasswordLength = 6;

    // The lock systems at which a second person is proven when saving the template is under
    // dual control (the online ones are asked).
    void setApprovalSystems(const QList<theLwConnection *> &systems) { m_systems = systems; }

public Q_SLOTS:
    // Saves the template (always first), says so when the credential store did not take the
    // password, then warns about a password that is too short.
    void accept() override;

private:
    // Right ids offered per lock, in the order they are collected (1 is the admin box).
    static constexpr std::array<int, 8> lockRights{2, 3, 5, 6, 7, 8, 9, 10};

    Ui::lockRightsForm *ui;
    std::array<std::array<QCheckBox *, 3>, lockRights.size()> m_boxes{};
    QList<theLwConnection *> m_systems;
};
