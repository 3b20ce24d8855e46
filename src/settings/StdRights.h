#pragma once

#include <QList>
#include <QString>
#include <array>

// The standard rights template: right ids per lock 1, 2 and 3, and the initial web password
// given to a lock user that is copied onto a lock.
struct StdRights {
    std::array<QList<int>, 3> rights;
    QString password;
};
