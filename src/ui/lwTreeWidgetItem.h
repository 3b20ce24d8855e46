#pragma once

#include "locks/LockRowSnapshot.h"

#include <QString>
#include <QTreeWidgetItem>

#include <memory>

class LockwardenConnection;

// A row of the main tree. `kind` says what it stands for:
//   0 root row / status row of an offline lock system
//   1 lock system polled successfully, its "Online" row and its "Benutzer" group
//   2 lock system not yet polled successfully
//   3 lock user   4 staff member   5 staff role
class lwTreeWidgetItem : public QTreeWidgetItem {
public:
    enum Kind : int {
        KindRoot = 0,
        KindLockOnline = 1,
        KindLockNew = 2,
        KindLockUser = 3,
        KindStaffMember = 4,
        KindStaffRole = 5,
    };

    lwTreeWidgetItem() = default;
    ~lwTreeWidgetItem() override;

    // Gives a lock user row its look from its poll result row instead of stored display data:
    // the text "Last, First (number)" the poll made, dark red when the user is in the
    // controller's list, the clock icon with a remote release. A fleet has hundreds of
    // thousands of these rows, and stored, a row's text, colour and icon take about a quarter
    // of a kilobyte. A text, colour or icon set on the row later is shown instead.
    void showAsLockUser(bool inControllerList, bool remoteRelease);
    QVariant data(int column, int role) const override;
    // The colour of rows that need the administrator's eye (the controller's list, offline).
    static const QBrush &darkRed();
    // One icon object per image, shared by every row that shows it: a QIcon built from a file
    // name decodes its own copy of the image (16 kB for the clock), which across a fleet's lock
    // users adds up to hundreds of megabytes. Made on the GUI thread, kept until the process ends.
    // Returned as a copy (it shares the image): a reference into the cache would not survive a
    // later insertion.
    static QIcon sharedIcon(const QString &path);

    // The person a lock user or staff member row stands for; an empty record for other rows.
    const LockMember &member() const;
    // A lock user row shows `user`, a row of the poll result its lock system's row holds
    // (holdUsers): the row keeps no copy of its own.
    void setLockUser(const LockRowSnapshot::UserRow *user);
    // A staff member row keeps its own copy of the directory's record.
    void setStaffMember(const LockMember &member);
    // A lock system's row holds the poll result its lock user rows show, until the next
    // rebuild (which deletes those rows first).
    void holdUsers(std::shared_ptr<const LockRowSnapshot> snapshot);

    int kind = KindRoot;
    LockwardenConnection *connection = nullptr;
    lwTreeWidgetItem *lockItem = nullptr;

private:
    const LockRowSnapshot::UserRow *m_user = nullptr;
    std::unique_ptr<const LockMember> m_ownMember;
    std::shared_ptr<const LockRowSnapshot> m_users;
    bool m_lockUserLook = false;
    bool m_inControllerList = false;
    bool m_remoteRelease = false;
};
