#include "LockTreeBuilder.h"

#include "lwTreeWidgetItem.h"

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QIcon>
#include <QTreeWidget>

#include <memory>

namespace {

// One brush per colour, shared by every row that uses it (a brush made per row allocates its
// own data: megabytes across a fleet's lock users).
const QBrush &darkGreen() {
    static const QBrush brush(QColor(0, 128, 0, 255));
    return brush;
}

lwTreeWidgetItem *userRow(LockwardenConnection *connection, lwTreeWidgetItem *lockRow,
                          const LockRowSnapshot::UserRow &user) {
    auto *item = new lwTreeWidgetItem;
    item->kind = lwTreeWidgetItem::KindLockUser;
    item->connection = connection;
    item->setLockUser(&user);
    item->lockItem = lockRow;
    item->showAsLockUser(user.inControllerList, user.remoteRelease);
    return item;
}

} // namespace

void LockTreeBuilder::clearChildren(lwTreeWidgetItem *row) {
    const QList<QTreeWidgetItem *> children = row->takeChildren();
    qDeleteAll(children);
}

void LockTreeBuilder::apply(lwTreeWidgetItem *row, LockwardenConnection *connection,
                            const LockRowSnapshot &snap) {
    QTreeWidget *tree = row->treeWidget();
    const bool repaint = tree && tree->updatesEnabled();
    if (repaint)
        tree->setUpdatesEnabled(false);

    // The old lock user rows point into the poll result the row holds: they go first.
    clearChildren(row);
    // A copy that shares the caller's lists; the lock user rows point into it.
    const auto held = std::make_shared<const LockRowSnapshot>(snap);
    row->holdUsers(snap.online ? held : nullptr);
    QList<QTreeWidgetItem *> children;
    lwTreeWidgetItem *group = nullptr;
    QList<QTreeWidgetItem *> users;
    if (!snap.online) {
        row->setIcon(0, lwTreeWidgetItem::sharedIcon(QStringLiteral(":/error.png")));
        auto *status = new lwTreeWidgetItem;
        status->kind = lwTreeWidgetItem::KindRoot;
        status->setText(0, snap.statusText);
        status->setForeground(0, lwTreeWidgetItem::darkRed());
        children.append(status);
    } else {
        row->kind = lwTreeWidgetItem::KindLockOnline;
        row->connection = connection;
        row->setText(0, snap.serverName);
        row->lockItem = row;

        auto *status = new lwTreeWidgetItem;
        status->kind = lwTreeWidgetItem::KindLockOnline;
        status->connection = connection;
        status->lockItem = row;
        status->setText(0, snap.statusText);
        status->setForeground(0, darkGreen());
        children.append(status);
        row->setIcon(0, lwTreeWidgetItem::sharedIcon(QStringLiteral(":/ok.png")));

        if (snap.hasUserGroup) {
            group = new lwTreeWidgetItem;
            group->kind = lwTreeWidgetItem::KindLockOnline;
            group->connection = connection;
            group->lockItem = row;
            group->setText(0, QCoreApplication::translate("LockTreeBuilder", "Benutzer"));
            // The snapshot comes sorted (by the worker): the rows are only created here.
            users.reserve(held->users.size());
            for (const LockRowSnapshot::UserRow &u : held->users)
                users.append(userRow(connection, row, u));
            children.append(group);
        }
    }
    row->addChildren(children);
    if (group) {
        // The lock users join the group once it is in the tree, all in one insertion. Added
        // together with a detached group instead, they would each be looked up by a linear
        // search when the row is greyed (as it is while its poll runs): quadratic in the number
        // of lock users, a stall of the window for thousands of them.
        group->addChildren(users);
        if (row->treeWidget())
            group->setExpanded(true);
    }

    if (repaint)
        tree->setUpdatesEnabled(true);
}
