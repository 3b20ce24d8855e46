#pragma once

#include "staff/OrvalisMember.h"
#include "staff/OrvalisRole.h"
#include "staff/StaffTreeNode.h"

#include <QHash>
#include <QList>

// Turns the staff directory's roles, members and member rights into the plain tree of the
// staff branch. Role 1 is the root itself. Roles without a parent (0 or less) are left out;
// every other role hangs under its parent whatever order the roles arrive in, and under the
// root when its parent is unknown (or when its parents form a cycle). Each active member
// appears once under each of its roles. Children are sorted by text, as the tree sorts them.
class StaffTreeModel {
public:
    // Nodes in creation order: the root is node 0 and every parent comes before its children.
    static QList<StaffTreeNode> build(const QList<OrvalisRole> &roles,
                                      const QHash<int, OrvalisMember> &members,
                                      const QHash<int, QList<int>> &memberRights);

    // "Last, First (4711)", or "Last (4711)" without a first name.
    static QString memberText(const OrvalisMember &member);
};
