#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

// The controller's 484-byte configuration record, byte-packed, no multi-byte fields. Flags are
// bytes where any non-zero value means "on".
struct DvSysConfStruct {
    std::array<uint8_t, 484> bytes{};

    // Field offsets within the record.
    enum Offset : int {
        parallelCode = 0,
        dualOpen = 1,
        dualConf = 2,
        forcedSeq = 3,
        partLock = 4,
        autoLock = 5,
        codeLock = 6,
        daylightSaving = 7,
        twinAlarm = 8,
        silentAlarm = 9,
        BASarmCode = 10,
        codeMenu = 11,
        sound = 12,
        wtu = 13,
        dualClose = 14,
        trivialCheck = 15,
        weekProg = 16,
        blockingTime = 17,
        specialDays = 18,
        personnelNum = 19,
        singleGroup = 20,
        dualGroup = 21,
        systemLine = 26,
        codeAge = 42,
        doorOpen = 43,
        openingTime = 45,
        alarmOffset = 46,
        serviceTel = 47,
        blockInterval = 63,
        permissionProg = 99,
        partLockProg = 239,
        specialDay = 323,
        openDelay = 443,
        releaseTime = 446,
        alarmDelay = 449,
        boundryUsergrp2 = 450,
        timeSelfProgMinute = 451,
        timeSelfProgHour = 452,
    };

    uint8_t at(int offset) const { return bytes[static_cast<size_t>(offset)]; }
    bool flag(int offset) const { return at(offset) != 0; }
    // The 16-byte display text, cut at the first NUL byte.
    QByteArray systemLineText() const;
};
