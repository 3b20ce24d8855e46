#pragma once

#include <QString>

// One role of the staff directory; `parent` is the id of the role above it.
struct OrvalisRole {
    int id = 0;
    QString name;
    int parent = 0;
};
