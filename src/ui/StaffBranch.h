#pragma once

#include <QObject>
#include <QString>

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
    void fillRows();

    QTreeWidget *m_tree;
    bool m_loading = false;
};
