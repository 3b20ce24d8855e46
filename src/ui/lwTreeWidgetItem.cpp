#include "lwTreeWidgetItem.h"

#include "util/Utils.h"

#include <QBrush>
#include <QIcon>

lwTreeWidgetItem::~lwTreeWidgetItem() = default;

const QBrush &lwTreeWidgetItem::darkRed() {
    static const QBrush brush(QColor(128, 0, 0, 255));
    return brush;
}

void lwTreeWidgetItem::showAsLockUser(bool inControllerList, bool remoteRelease) {
    m_lockUserLook = true;
    m_inControllerList = inControllerList;
    m_remoteRelease = remoteRelease;
}

QVariant lwTreeWidgetItem::data(int column, int role) const {
    QVariant stored = QTreeWidgetItem::data(column, role);
    if (!m_lockUserLook || column != 0 || stored.isValid())
        return stored;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Utils::personText(lastName, firstName, persNumber);
    case Qt::ForegroundRole:
        return m_inControllerList ? QVariant(darkRed()) : stored;
    case Qt::DecorationRole: {
        // One icon for every row that shows it (made on first use, on the GUI thread).
        static const QIcon *const clock = new QIcon(QStringLiteral(":/time.png"));
        return m_remoteRelease ? QVariant(*clock) : stored;
    }
    default:
        return stored;
    }
}
