#pragma once

#include "BoxSettings.h"

class SimDatabase;

// Fills a new box database with generated, seeded sample members: the administrator (ID 1,
// PERSNUMBER adminId, right 1 on lock 1), a member without that right who has the same password
// (ID 2, PERSNUMBER adminId + 1), and further members with German names (umlauts,
// apostrophes), personnel numbers, titles, rights on each lock, some inactive, a few with
// right 10 and some in the controller list. The same seed gives the same data.
class MemberSeeder {
public:
    static bool seed(SimDatabase &db, const BoxSettings &settings, QString *error);
};
