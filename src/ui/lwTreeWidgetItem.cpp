/*
 * Rows of the main tree get their person and their lock-user look on demand. member() reads either
 * a poll result row borrowed from the snapshot that the lock system's row keeps through holdUsers,
 * or a private copy for staff rows. setLockUser and setStaffMember each clear the other's source,
 * so a row never has both. data() builds column 0's text, colour and icon from these only when
 * nothing was stored for that role. The brush and the icon cache are static and built on first
 * use.
 */
#include "lwTreeWidgetItem.h"

#include "util/Utils.h"

#include <QBrush>
#include <QHash>
#include <QIcon>

lwTreeWidgetItem::~lwTreeWidgetItem() = default;

const LockMember &lwTreeWidgetItem::member() const {
    if (m_user)
        return m_user->member;
    if (m_ownMember)
        return *m_ownMember;
    // A row with neither source gets one shared empty record, so the returned reference stays
    // valid.
    static const LockMember none;
    return none;
}

void lwTreeWidgetItem::setLockUser(const LockRowSnapshot::UserRow *user) {
    m_ownMember.reset();
    m_user = user;
}

void lwTreeWidgetItem::setStaffMember(const LockMember &member) {
    m_user = nullptr;
    m_ownMember = std::make_unique<const LockMember>(member);
}

void lwTreeWidgetItem::holdUsers(std::shared_ptr<const LockRowSnapshot> snapshot) {
    m_users = std::move(snapshot);
}

const QBrush &lwTreeWidgetItem::darkRed() {
    static const QBrush brush(QColor(128, 0, 0, 255));
    return brush;
}

QIcon lwTreeWidgetItem::sharedIcon(const QString &path) {
    // The cache is created on the first call and never deleted, so each path's image is decoded
    // once and every later call for it returns the same shared icon.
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
    // Stored data always wins. Only column 0 of a row marked by showAsLockUser, with nothing set
    // for the asked role, is computed here; after setForeground on such a row, ForegroundRole
    // returns that brush instead of darkRed.
    if (!m_lockUserLook || column != 0 || stored.isValid())
        return stored;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // The text the poll made: the row builds none of its own.
        if (m_user)
            return m_user->text;
        // Staff rows, and lock user rows without a poll row, build "Last, First (number)" from the
        // member's own fields.
        return Utils::personText(member().lastName, member().firstName, member().persNumber);
    case Qt::ForegroundRole:
        // Here stored is invalid, so returning it leaves the view's default colour.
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
