#pragma once

#include "staff/OrvalisMember.h"

#include <QList>
#include <QString>

// One row of the staff branch, before it becomes a tree widget row.
struct StaffTreeNode {
    // The same numbers as the tree rows' kinds.
    enum Kind { RootNode = 0, MemberNode = 4, RoleNode = 5 };

    int kind = RootNode;
    QString text;         // column 0
    int roleId = 0;       // role nodes (1 for the root)
    OrvalisMember member; // member nodes
    int parent = -1;      // index of the parent node; -1 for the root
    QList<int> children;  // indexes of the child nodes, sorted by text
};
