#include "lwTreeWidgetItem.h"

#include "api/LockMember.h"
#include "locks/LockRowSnapshot.h"
#include "util/Utils.h"

#include <QBrush>
#include <QHash>
#include <QIcon>

lwTreeWidgetItem::~lwTreeWidgetItem() = default;

const LockMember &lwTreeWidgetItem::member() const {
    static const LockMember none;
    return m_member ? *m_member : none;
}

void lwTreeWidgetItem::setLockUser(const LockMember *member) {
    m_ownMember.reset();
    m_member = member;
}

void lwTreeWidgetItem::setStaffMember(const LockMember &member) {
    m_ownMember = std::make_unique<const LockMember>(member);
    m_member = m_ownMember.get();
}

void lwTreeWidgetItem::holdUsers(std::shared_ptr<const LockRowSnapshot> snapshot) {
    m_users = std::move(snapshot);
}

const QBrush &lwTreeWidgetItem::darkRed() {
    static const QBrush brush(QColor(128, 0, 0, 255));
    return brush;
}

QIcon lwTreeWidgetItem::sharedIcon(const QString &path) {
    static QHash<QString, QIcon> *icons = new QHash<QString, QIcon>;
    auto it = icons->find(path);
    if (it == icons->end())
        it = icons->insert(path, QIcon(path));
    return *it;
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
        return Utils::personText(member().lastName, member().firstName, member().persNumber);
    case Qt::ForegroundRole:
        return m_inControllerList ? QVariant(darkRed()) : stored;
    case Qt::DecorationRole: {
        // Looked up once: this runs for every painted row.
        static const QIcon clock = sharedIcon(QStringLiteral(":/time.png"));
        return m_remoteRelease ? QVariant(clock) : stored;
    }
    default:
        return stored;
    }
}
