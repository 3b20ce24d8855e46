#pragma once

#include "staff/OrvalisMember.h"
#include "staff/OrvalisRole.h"

#include <QHash>
#include <QList>
#include <QString>

// Turns the rows of the staff directory's page (column name -> value) into the client's
// records. Numbers are base 10; a missing column or a value that is not a number gives 0,
// a missing text column an empty string.
class OrvalisRowConverter {
public:
    using Row = QHash<QString, QString>;

    // A later row with the same member id replaces the earlier one.
    static void addMembers(const QList<Row> &rows, QHash<int, OrvalisMember> *members);
    // Roles in row order.
    static void addRoles(const QList<Row> &rows, QList<OrvalisRole> *roles);
    // Role id -> member ids, in row order.
    static void addMemberRights(const QList<Row> &rows, QHash<int, QList<int>> *memberRights);
};
