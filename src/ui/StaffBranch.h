#pragma once

#include "staff/OrvalisMember.h"
#include "staff/OrvalisRole.h"
#include "staff/StaffTreeNode.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class OrvalisConnection;
class QTreeWidget;
class lwTreeWidgetItem;

// The staff branch of the main tree: the top-level row "Orvalis" with the staff directory's
// roles (bold) and under each role its active members. Holds the directory client that the
// branch was read with. A load keeps the event loop turning; a second load or a removal while
// one runs is refused, so the rows and the client in use stay intact.
class StaffBranch : public QObject {
    Q_OBJECT
public:
    explicit StaffBranch(QTreeWidget *tree, QObject *parent = nullptr);
    ~StaffBranch() override;

    // Replaces the branch with a new one read from `host`. False (nothing changed) while a
    // load runs.
    bool build(const QString &host);
    // Deletes the "Orvalis" row and its rows; the client is kept. False while a load runs.
    bool removeRows();
    bool isLoading() const { return m_loading; }

    OrvalisConnection *orvalisConnection = nullptr;
    lwTreeWidgetItem *staffRootItem = nullptr;

Q_SIGNALS:
    void loadingChanged(bool loading);

private:
    // Longest stretch of row making before the event loop gets a turn (milliseconds).
    static constexpr int SliceMs = 8;

    void fillRows();
    static QList<StaffTreeNode> buildModel(const QList<OrvalisRole> &roles,
                                           const QHash<int, OrvalisMember> &members,
                                           const QHash<int, QList<int>> &rights);
    static lwTreeWidgetItem *makeItem(const StaffTreeNode &node);
    // Calls `step` until it returns false, handling events between the calls. False when the
    // console quit before the last step.
    static bool runInSlices(const std::function<bool()> &step);

    QTreeWidget *m_tree;
    bool m_loading = false;
};
