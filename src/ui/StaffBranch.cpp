#include "StaffBranch.h"

#include "audit/AuditAction.h"
#include "audit/AuditRecorder.h"
#include "staff/OrvalisConnection.h"
#include "staff/StaffTreeModel.h"
#include "ui/lwTreeWidgetItem.h"
#include "util/Wait.h"

#include <QElapsedTimer>
#include <QFont>
#include <QIcon>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

StaffBranch::StaffBranch(QTreeWidget *tree, QObject *parent) : QObject(parent), m_tree(tree) {}

StaffBranch::~StaffBranch() {
    delete orvalisConnection;
}

bool StaffBranch::build(const QString &host) {
    if (m_loading) {
        return false;
    }
    m_loading = true;
    emit loadingChanged(true);

    delete orvalisConnection;
    orvalisConnection = nullptr;
    m_loading = false; // removeRows() is refused during a load
    removeRows();
    m_loading = true;

    orvalisConnection = new OrvalisConnection(host);
    staffRootItem = new lwTreeWidgetItem;
    staffRootItem->setText(0, tr("Orvalis"));
    staffRootItem->setIcon(0, QIcon(QStringLiteral(":/Groups-Meeting-Dark.png")));
    m_tree->addTopLevelItem(staffRootItem);

    // The empty root row is visible while the three queries run.
    fillRows();
    // A directory that answered nothing (refused, unreachable) gives no role at all.
    AuditRecorder::record(
        AuditEntry::of(AuditAction::staffLoad)
            .withOutcome(staffRootItem->childCount() > 0 ? AuditAction::ok : AuditAction::failed)
            .withDetail(QStringLiteral("host=%1").arg(host)));

    m_loading = false;
    emit loadingChanged(false);
    return true;
}

void StaffBranch::fillRows() {
    const QList<OrvalisRole> roles = *orvalisConnection->loadRoles();
    const QHash<int, OrvalisMember> members = *orvalisConnection->loadMembers();
    const QHash<int, QList<int>> rights = *orvalisConnection->loadMemberRights();
    const QList<StaffTreeNode> nodes = buildModel(roles, members, rights);

    // All rows are made detached, a slice at a time with the event loop turning in between,
    // and joined to the visible root row in one batch.
    QList<lwTreeWidgetItem *> items(nodes.size(), nullptr);
    items[0] = staffRootItem;
    qsizetype next = 1;
    const bool made = runInSlices([&] {
        QElapsedTimer slice;
        slice.start();
        for (; next < nodes.size() && !slice.hasExpired(SliceMs); ++next) {
            items[next] = makeItem(nodes.at(next));
        }
        return next < nodes.size();
    });
    if (!made) {
        // The console quits: the rows made so far are never shown.
        qDeleteAll(items.begin() + 1, items.begin() + next);
        return;
    }
    for (qsizetype i = nodes.size() - 1; i >= 0; --i) {
        QList<QTreeWidgetItem *> children;
        children.reserve(nodes.at(i).children.size());
        for (const int child : nodes.at(i).children) {
            children.append(items.at(child));
        }
        if (i == 0) {
            const bool repaint = m_tree->updatesEnabled();
            m_tree->setUpdatesEnabled(false);
            staffRootItem->addChildren(children);
            m_tree->setUpdatesEnabled(repaint);
        } else if (!children.isEmpty()) {
            items.at(i)->addChildren(children);
        }
    }
}

QList<StaffTreeNode> StaffBranch::buildModel(const QList<OrvalisRole> &roles,
                                             const QHash<int, OrvalisMember> &members,
                                             const QHash<int, QList<int>> &rights) {
    // The model is plain data: it is built on a thread of its own (not the pool, whose threads
    // may all be waiting on lock systems) while the event loop keeps turning. The inputs stay
    // untouched meanwhile: this branch refuses a second load while one runs.
    QList<StaffTreeNode> nodes;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { nodes = StaffTreeModel::build(roles, members, rights); }));
    Wait built;
    built.notifyOn(worker.get(), &QThread::finished);
    worker->start();
    // Bounded by the work itself (a fraction of a second for tens of thousands of staff).
    built.until(QDeadlineTimer::Forever, [&] { return worker->isFinished(); });
    // Also when quitting: `nodes` and the inputs must outlive the thread.
    worker->wait();
    return nodes;
}

lwTreeWidgetItem *StaffBranch::makeItem(const StaffTreeNode &node) {
    auto *item = new lwTreeWidgetItem;
    item->setText(0, node.text);
    if (node.kind == StaffTreeNode::RoleNode) {
        item->kind = lwTreeWidgetItem::KindStaffRole;
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
    } else {
        item->kind = lwTreeWidgetItem::KindStaffMember;
        item->setStaffMember(node.member.toLockMember());
    }
    return item;
}

bool StaffBranch::runInSlices(const std::function<bool()> &step) {
    if (!step()) {
        return true;
    }
    Wait sliced;
    bool more = true;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        more = step();
        if (!more) {
            timer.stop();
            sliced.notify();
        }
    });
    timer.start();
    // Each slice is short; the whole is bounded by the number of rows.
    return sliced.until(QDeadlineTimer::Forever, [&] { return !more; }) == Wait::Done;
}

bool StaffBranch::removeRows() {
    if (m_loading) {
        return false;
    }
    if (staffRootItem) {
        qDeleteAll(staffRootItem->takeChildren());
        delete staffRootItem;
        staffRootItem = nullptr;
    }
    return true;
}
