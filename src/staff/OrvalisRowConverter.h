#pragma once

#include "staff/OrvalisMember.h"
#include "staff/OrvalisPageParser.h"
#include "staff/OrvalisRole.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

// Turns the rows of the staff directory's page into the client's records, straight from the
// page's bytes. Numbers are base 10; a missing column or a value that is not a number gives 0,
// a missing text column an empty string. Each read returns the page parser's result and, when
// asked, how many malformed rows were skipped.
class OrvalisRowConverter {
public:
    // A later row with the same member id replaces the earlier one.
    static int readMembers(QByteArrayView page, QHash<int, OrvalisMember> *members,
                           int *skipped = nullptr);
    // Roles in row order.
    static int readRoles(QByteArrayView page, QList<OrvalisRole> *roles, int *skipped = nullptr);
    // Role id -> member ids, in row order.
    static int readMemberRights(QByteArrayView page, QHash<int, QList<int>> *memberRights,
                                int *skipped = nullptr);

    // A value as a number the way QString::toInt / toLongLong read it in base 10 (0 when it is
    // not one), without making a string of it in the common case of plain digits.
    static int toInt(QByteArrayView value);
    static qint64 toInt64(QByteArrayView value);
};
