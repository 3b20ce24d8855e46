#pragma once

#include <QString>

// The API version check of the hardware-code reply.
class LwApiVersion {
public:
    // True for "major.minor[...]" with both parts numbers and a version of at least 2.2 (so
    // "2.10" and "3.0" pass; "2.1", "1.9", a bare "2" or "10", and non-numbers do not).
    static bool accepted(const QString &version);
};
