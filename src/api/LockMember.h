#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

// One lock user (a row of the lock's MEMBERS table) with its rights per lock.
struct LockMember {
    QString lastName;
    QString firstName;
    QString title;
    int id = 0;
    int lockUser = 0;
    int oneOpen = 0;
    int active = 0;
    qint64 persNumber = 0;
    std::array<QList<int>, 3> rights; // right ids of locks 1, 2 and 3
    bool inControllerList = false;
};

// Result of a query on the lock's database: rc and the rows, columns in SELECT order.
struct LwDbResult {
    int dbResult = 0;
    QList<QStringList> rows;
};
