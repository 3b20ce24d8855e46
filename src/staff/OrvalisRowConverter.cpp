/*
 * Reads three kinds of directory rows out of one page's bytes. It runs an OrvalisPageParser over
 * the page and turns each row the parser hands back into a member, a role or a member-right pair.
 * Each reader looks its columns up by name whenever the row's column list changes and keeps those
 * positions for the rows that follow. A column that is absent stays at -1 and yields an empty
 * string or 0. Numbers go through toInt and toInt64, which read plain digits directly and leave
 * everything else to QString.
 */
#include "OrvalisRowConverter.h"

#include <QLatin1StringView>

#include <limits>
#include <vector>

namespace {

// Position of the last column called `name` (a repeated column: the later value), or -1.
int columnOf(const QStringList &columns, QLatin1StringView name) {
    return int(columns.lastIndexOf(name));
}

// A position of -1 stands for a column the page lacks; it gives a null QString instead of reading
// a value that is not there.
QString text(const OrvalisPageRow &row, int column) {
    return column < 0 ? QString() : QString::fromUtf8(row.value(column));
}

// The same -1 guard for numbers; otherwise the value goes through toInt in base 10, so "abc" and
// "" both give 0.
int number(const OrvalisPageRow &row, int column) {
    return column < 0 ? 0 : OrvalisRowConverter::toInt(row.value(column));
}

// Plain decimal digits with an optional minus sign and at most 18 digits, read directly; false
// for anything else.
bool plainNumber(QByteArrayView value, qint64 *number) {
    qsizetype i = 0;
    const bool negative = !value.isEmpty() && value.front() == '-';
    if (negative) {
        i = 1;
    }
    // A lone "-" has zero digits and is turned down here.
    const qsizetype digits = value.size() - i;
    // At most eighteen digits keep the result below 10^18, under the qint64 maximum of about
    // 9.2·10^18, so the loop cannot overflow; nineteen digits or more go to QString instead.
    if (digits < 1 || digits > 18) {
        return false;
    }
    qint64 result = 0;
    for (; i < value.size(); ++i) {
        const char c = value.at(i);
        if (c < '0' || c > '9') {
            return false;
        }
        // Example: "-042" builds 0, 4 and 42, then stores -42, the same as QString::toInt gives.
        result = result * 10 + (c - '0');
    }
    *number = negative ? -result : result;
    return true;
}

} // namespace

// Values that pass plainNumber are range-checked here: "3000000000" has ten digits, reads as
// 3000000000, lies above the int maximum and gives 0, as a failed toInt does.
int OrvalisRowConverter::toInt(QByteArrayView value) {
    qint64 number = 0;
    if (plainNumber(value, &number)) {
        const bool fits =
            number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max();
        return fits ? int(number) : 0;
    }
    // Anything plainNumber turned down (a plus sign, spaces, nineteen digits or more) is left to
    // QString::toInt, and a failure there gives 0.
    bool ok = false;
    const int result = QString::fromUtf8(value).toInt(&ok, 10);
    return ok ? result : 0;
}

qint64 OrvalisRowConverter::toInt64(QByteArrayView value) {
    qint64 number = 0;
    // Every plainNumber result fits a qint64, so no range check is needed.
    if (plainNumber(value, &number)) {
        return number;
    }
    bool ok = false;
    const qint64 result = QString::fromUtf8(value).toLongLong(&ok, 10);
    return ok ? result : 0;
}

int OrvalisRowConverter::readMembers(QByteArrayView page, QHash<int, OrvalisMember> *members,
                                     int *skipped) {
    // `list` remembers which column list the positions belong to; a row with a different
    // columnList triggers a new lookup.
    int list = -1;
    int lastName = -1, firstName = -1, title = -1, id = -1, oneOpen = -1, persNumber = -1;
    // Collected first, so the hash is sized once instead of growing row by row.
    std::vector<OrvalisMember> read;
    OrvalisPageParser parser;
    // The callback runs once for each row the parser accepts; the row's views are valid only
    // inside it, so every value is copied out here.
    const int result = parser.parse(page, [&](const OrvalisPageRow &row) {
        if (row.columnList != list) {
            list = row.columnList;
            const QStringList &columns = *row.columns;
            lastName = columnOf(columns, QLatin1StringView("LASTNAME"));
            firstName = columnOf(columns, QLatin1StringView("FIRSTNAME"));
            title = columnOf(columns, QLatin1StringView("TITLE"));
            id = columnOf(columns, QLatin1StringView("ID"));
            oneOpen = columnOf(columns, QLatin1StringView("ONEOPEN"));
            persNumber = columnOf(columns, QLatin1StringView("PERSNUMBER"));
        }
        OrvalisMember member;
        member.lastName = text(row, lastName);
        member.firstName = text(row, firstName);
        member.title = text(row, title);
        member.id = number(row, id);
        member.lockUser = -1;
        member.oneOpen = number(row, oneOpen);
        member.active = 1; // only active staff is asked for; the ACTIVE column is not read
        // PERSNUMBER is the only column read as 64-bit.
        member.persNumber = persNumber < 0 ? 0 : toInt64(row.value(persNumber));
        read.push_back(std::move(member));
    });
    // Rows are inserted whatever the parser returned. Without an ID column every member gets key
    // 0, and only the last row stays.
    members->reserve(members->size() + qsizetype(read.size()));
    for (OrvalisMember &member : read) {
        const int key = member.id;
        members->emplace(key, std::move(member));
    }
    // The skipped count is written only when a pointer was given.
    if (skipped) {
        *skipped = parser.skippedRows();
    }
    return result;
}

int OrvalisRowConverter::readRoles(QByteArrayView page, QList<OrvalisRole> *roles, int *skipped) {
    int list = -1;
    int id = -1, name = -1, parent = -1;
    OrvalisPageParser parser;
    // Roles are appended while the parser runs, so rows read before a failing result stay in
    // `roles`.
    const int result = parser.parse(page, [&](const OrvalisPageRow &row) {
        if (row.columnList != list) {
            list = row.columnList;
            id = columnOf(*row.columns, QLatin1StringView("ID"));
            name = columnOf(*row.columns, QLatin1StringView("NAME"));
            parent = columnOf(*row.columns, QLatin1StringView("PARENT"));
        }
        OrvalisRole role;
        role.id = number(row, id);
        role.name = text(row, name);
        role.parent = number(row, parent);
        roles->append(std::move(role));
    });
    if (skipped) {
        *skipped = parser.skippedRows();
    }
    return result;
}

int OrvalisRowConverter::readMemberRights(QByteArrayView page, QHash<int, QList<int>> *memberRights,
                                          int *skipped) {
    int list = -1;
    int member = -1, role = -1;
    OrvalisPageParser parser;
    // Keyed by role id, with the member id appended; a missing column yields 0 on that side, and a
    // repeated pair is appended twice.
    const int result = parser.parse(page, [&](const OrvalisPageRow &row) {
        if (row.columnList != list) {
            list = row.columnList;
            member = columnOf(*row.columns, QLatin1StringView("MEMBERS_ID"));
            role = columnOf(*row.columns, QLatin1StringView("ROLES_ID"));
        }
        (*memberRights)[number(row, role)].append(number(row, member));
    });
    if (skipped) {
        *skipped = parser.skippedRows();
    }
    return result;
}
