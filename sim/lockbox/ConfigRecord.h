#pragma once

#include "BoxSettings.h"

#include <QByteArray>

// The controller's 484-byte configuration record as a box reports it: flags, display text,
// service number, blocking intervals, week programs, special days and the per-lock delays.
class ConfigRecord {
public:
    static constexpr int Size = 484;

    static QByteArray build(const BoxSettings &settings);
    // Sum of all bytes taken as unsigned values: the record's check value.
    static quint32 byteSum(const QByteArray &bytes);
};
