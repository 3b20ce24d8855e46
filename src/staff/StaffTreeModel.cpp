#include "StaffTreeModel.h"

#include "util/Utils.h"

#include <QCollator>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

constexpr int RootRoleId = 1;

} // namespace

QString StaffTreeModel::memberText(const OrvalisMember &member) {
    return Utils::personText(member.lastName, member.firstName, member.persNumber);
}

QList<StaffTreeNode> StaffTreeModel::build(const QList<OrvalisRole> &roles,
                                           const QHash<int, OrvalisMember> &members,
                                           const QHash<int, QList<int>> &memberRights) {
    // The roles that get a row, in the order received; a repeated id keeps its first place and
    // takes the later name and parent.
    QList<OrvalisRole> placed;
    QHash<int, qsizetype> indexById;
    for (const OrvalisRole &role : roles) {
        if (role.parent <= 0 || role.id == RootRoleId) {
            continue;
        }
        const auto known = indexById.constFind(role.id);
        if (known != indexById.constEnd()) {
            placed[known.value()] = role;
        } else {
            indexById.insert(role.id, placed.size());
            placed.append(role);
        }
    }
    // Role id -> its child roles, in the order received. Unknown parents mean the root.
    QHash<int, QList<qsizetype>> childRoles;
    for (qsizetype i = 0; i < placed.size(); ++i) {
        const int parent = placed.at(i).parent;
        childRoles[indexById.contains(parent) ? parent : RootRoleId].append(i);
    }

    // Room for every row at once (at most the root, each role and each member right): grown row
    // by row, the list of a large directory moved all its rows into a larger buffer some twenty
    // times.
    qsizetype rows = 1 + placed.size();
    for (const QList<int> &rightsOfRole : memberRights) {
        rows += rightsOfRole.size();
    }
    QList<StaffTreeNode> nodes;
    nodes.reserve(rows);
    StaffTreeNode root;
    root.kind = StaffTreeNode::RootNode;
    root.roleId = RootRoleId;
    nodes.append(root);

    QList<bool> reached(placed.size(), false);
    // Breadth first from a node, iteratively (role chains can be long).
    auto grow = [&](qsizetype startNode) {
        QList<qsizetype> queue{startNode};
        for (qsizetype q = 0; q < queue.size(); ++q) {
            const qsizetype nodeIndex = queue.at(q);
            const int roleId = nodes.at(nodeIndex).roleId;
            const QList<qsizetype> children = childRoles.value(roleId);
            for (const qsizetype roleIndex : children) {
                if (reached.at(roleIndex)) {
                    continue;
                }
                reached[roleIndex] = true;
                const OrvalisRole &role = placed.at(roleIndex);
                StaffTreeNode node;
                node.kind = StaffTreeNode::RoleNode;
                node.text = role.name;
                node.roleId = role.id;
                node.parent = int(nodeIndex);
                const qsizetype roleNode = nodes.size();
                nodes.append(node);
                nodes[nodeIndex].children.append(int(roleNode));

                QSet<int> seen;
                for (const int memberId : memberRights.value(role.id)) {
                    const auto member = members.constFind(memberId);
                    if (member == members.constEnd() || seen.contains(memberId)) {
                        continue;
                    }
                    seen.insert(memberId);
                    StaffTreeNode row;
                    row.kind = StaffTreeNode::MemberNode;
                    row.text = memberText(member.value());
                    row.member = member.value();
                    row.parent = int(roleNode);
                    nodes[roleNode].children.append(int(nodes.size()));
                    nodes.append(row);
                }
                queue.append(roleNode);
            }
        }
    };
    grow(0);
    // Roles whose parents only lead round in a cycle: start each such chain at the root.
    for (qsizetype i = 0; i < placed.size(); ++i) {
        if (reached.at(i)) {
            continue;
        }
        childRoles[RootRoleId] = {i};
        grow(0);
    }

    // German collation, as the lock users are sorted, through one sort key per row: comparing
    // keys is a byte comparison, collating the texts again for every comparison made the sort
    // the slowest step of a large directory.
    const QCollator collator = Utils::nameCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(nodes.size()));
    for (const StaffTreeNode &node : std::as_const(nodes)) {
        keys.push_back(collator.sortKey(node.text));
    }
    for (StaffTreeNode &node : nodes) {
        std::stable_sort(node.children.begin(), node.children.end(), [&keys](int a, int b) {
            return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
        });
    }
    return nodes;
}
