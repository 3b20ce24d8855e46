/*
 * Builds the configuration record that a box reports, as a fixed-size zeroed byte array with
 * fields written at fixed offsets. The random fields come from an mt19937 seeded from the seed and
 * index, so each box gets the same record every time it is built. byteSum gives the sum that
 * ApiCommands sends as "crc".
 */
#include "ConfigRecord.h"

#include <cstring>
#include <random>

namespace {

// Field offsets (bytes) of the record.
enum : int {
    DualOpen = 1,
    DualConf = 2,
    AutoLock = 5,
    CodeLock = 6,
    DaylightSaving = 7,
    SilentAlarm = 9,
    CodeMenu = 11,
    Sound = 12,
    TrivialCheck = 15,
    WeekProg = 16,
    BlockingTime = 17,
    SpecialDays = 18,
    PersonnelNum = 19,
    SingleGroup = 20,
    SystemLine = 26,
    CodeAge = 42,
    DoorOpen = 43,
    OpeningTime = 45,
    AlarmOffset = 46,
    ServiceTel = 47,
    BlockInterval = 63,
    PermissionProg = 99,
    PartLockProg = 239,
    SpecialDay = 323,
    OpenDelay = 443,
    ReleaseTime = 446,
    AlarmDelay = 449,
    BoundryUsergrp2 = 450,
    TimeSelfProgMinute = 451,
    TimeSelfProgHour = 452,
};

// The text is cut or padded with spaces to exactly `width` bytes. For example, "ab" with width 4
// becomes "ab  ".
void putText(QByteArray &r, int offset, const QByteArray &text, int width) {
    QByteArray t = text.left(width);
    t = t.leftJustified(width, ' ');
    std::memcpy(r.data() + offset, t.constData(), static_cast<size_t>(width));
}

void putWindow(QByteArray &r, int offset, int startHour, int startMinute, int endHour,
               int endMinute) {
    // The minute is stored before the hour in each half of the window.
    r[offset] = static_cast<char>(startMinute);
    r[offset + 1] = static_cast<char>(startHour);
    r[offset + 2] = static_cast<char>(endMinute);
    r[offset + 3] = static_cast<char>(endHour);
}

// Display text: the server name folded to the controller's ASCII character set.
QByteArray displayText(const QString &name) {
    // The name is uppercased first, so lower-case umlauts also reach the replacements. Any
    // remaining character outside printable ASCII becomes '?', so "Büro" becomes "BUERO".
    QString t = name.toUpper();
    t.replace(QStringLiteral("Ä"), QStringLiteral("AE"));
    t.replace(QStringLiteral("Ö"), QStringLiteral("OE"));
    t.replace(QStringLiteral("Ü"), QStringLiteral("UE"));
    t.replace(QStringLiteral("ß"), QStringLiteral("SS"));
    QByteArray out;
    for (const QChar c : t)
        out += (c.unicode() >= 0x20 && c.unicode() < 0x7F) ? static_cast<char>(c.unicode()) : '?';
    return out;
}

} // namespace

QByteArray ConfigRecord::build(const BoxSettings &s) {
    // The seed arithmetic is unsigned 32-bit and wraps.
    std::mt19937 rng(s.seed * 2654435761u + static_cast<quint32>(s.index) * 40503u + 17u);
    // Each call draws the next value from the generator. Adding, removing or reordering a pick
    // call therefore changes every later random field for the same seed.
    auto pick = [&rng](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };

    // Zero-filled, so every byte that is not set below stays 0.
    QByteArray r(Size, '\0');
    r[DualOpen] = static_cast<char>(pick(0, 1));
    r[DualConf] = s.dualControl ? 1 : 0;
    r[AutoLock] = 1;
    r[CodeLock] = static_cast<char>(pick(0, 1));
    r[DaylightSaving] = 1;
    r[SilentAlarm] = static_cast<char>(pick(0, 1));
    r[CodeMenu] = 1;
    r[Sound] = 1;
    r[TrivialCheck] = 1;
    r[WeekProg] = 1;
    r[BlockingTime] = 1;
    r[SpecialDays] = 1;
    r[PersonnelNum] = 1;
    r[SingleGroup] = static_cast<char>(pick(0, 1));

    putText(r, SystemLine, displayText(s.serverName), 16);
    r[CodeAge] = static_cast<char>(pick(30, 180));
    r[DoorOpen] = static_cast<char>(pick(20, 90));
    r[OpeningTime] = static_cast<char>(pick(5, 15));
    r[AlarmOffset] = static_cast<char>(pick(1, 9));
    putText(r, ServiceTel, "+49 30 " + QByteArray::number(pick(2000000, 9999999)), 16);

    // Blocking interval 0: the Christmas holidays, every year.
    const int bi = BlockInterval;
    const char christmas[12] = {0, 18, 24, 11, 124, 0, 6, 27, 11, 124, 0, 1};
    std::memcpy(r.data() + bi, christmas, sizeof christmas);

    // Program 0: office hours Monday to Friday, Saturday morning; program 1: around the clock.
    for (int day = 0; day < 7; ++day) {
        const int p0 = PermissionProg + 4 * day;
        // Weekdays start at 7:00, 7:15, 7:30 or 7:45 by pick and end at 18:30. Day 6 keeps no
        // window in program 0.
        if (day < 5)
            putWindow(r, p0, 7, pick(0, 3) * 15, 18, 30);
        else if (day == 5)
            putWindow(r, p0, 8, 0, 12, 0);
        putWindow(r, PermissionProg + 28 + 4 * day, 0, 0, 23, 59);
        if (day < 5)
            putWindow(r, PartLockProg + 4 * day, 12, 0, 13, 0);
    }

    // Special days: New Year, Labour Day, German Unity Day, Christmas.
    const int days[][2] = {{1, 0}, {1, 4}, {3, 9}, {25, 11}, {26, 11}};
    for (int i = 0; i < 5; ++i) {
        // Each special day takes four bytes: the two values from the table, then the constants 124
        // and 1.
        const int o = SpecialDay + 4 * i;
        r[o] = static_cast<char>(days[i][0]);
        r[o + 1] = static_cast<char>(days[i][1]);
        r[o + 2] = static_cast<char>(124);
        r[o + 3] = 1;
    }

    for (int lock = 0; lock < 3; ++lock) {
        // All three lock slots are written, and absent locks get 0. Pick is called only for
        // present locks, so the lock count also shifts AlarmDelay, which is drawn afterwards.
        const bool present = lock < s.locks;
        r[OpenDelay + lock] = static_cast<char>(present ? pick(0, 15) : 0);
        r[ReleaseTime + lock] = static_cast<char>(present ? pick(5, 30) : 0);
    }
    r[AlarmDelay] = static_cast<char>(pick(10, 60));
    r[BoundryUsergrp2] = static_cast<char>(50);
    r[TimeSelfProgMinute] = 30;
    r[TimeSelfProgHour] = 2;
    return r;
}

quint32 ConfigRecord::byteSum(const QByteArray &bytes) {
    quint32 sum = 0;
    for (const char c : bytes)
        sum += static_cast<unsigned char>(c);
    return sum;
}
