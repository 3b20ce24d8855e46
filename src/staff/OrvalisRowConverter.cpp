#include "OrvalisRowConverter.h"

namespace {

int toInt(const QString &text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

qint64 toInt64(const QString &text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace

void OrvalisRowConverter::addMembers(const QList<Row> &rows, QHash<int, OrvalisMember> *members) {
    for (const Row &row : rows) {
        OrvalisMember member;
        member.lastName = row.value(QStringLiteral("LASTNAME"));
        member.firstName = row.value(QStringLiteral("FIRSTNAME"));
        member.title = row.value(QStringLiteral("TITLE"));
        member.id = toInt(row.value(QStringLiteral("ID")));
        member.lockUser = -1;
        member.oneOpen = toInt(row.value(QStringLiteral("ONEOPEN")));
        member.active = 1; // only active staff is asked for; the ACTIVE column is not read
        member.persNumber = toInt64(row.value(QStringLiteral("PERSNUMBER")));
        members->insert(member.id, member);
    }
}

void OrvalisRowConverter::addRoles(const QList<Row> &rows, QList<OrvalisRole> *roles) {
    for (const Row &row : rows) {
        OrvalisRole role;
        role.id = toInt(row.value(QStringLiteral("ID")));
        role.name = row.value(QStringLiteral("NAME"));
        role.parent = toInt(row.value(QStringLiteral("PARENT")));
        roles->append(role);
    }
}

void OrvalisRowConverter::addMemberRights(const QList<Row> &rows,
                                          QHash<int, QList<int>> *memberRights) {
    for (const Row &row : rows) {
        const int role = toInt(row.value(QStringLiteral("ROLES_ID")));
        (*memberRights)[role].append(toInt(row.value(QStringLiteral("MEMBERS_ID"))));
    }
}
