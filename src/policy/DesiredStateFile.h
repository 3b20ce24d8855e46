#pragma once

#include "export/ExportLockSnapshot.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// The desired-state file ("Soll-Zustand"): UTF-8, ";"-separated, quoted as RFC 4180 has it,
// one row per person and set of lock systems: personnel number, names, title, the systems
// ("*" or host specifications separated by "|"), the rights ("Vorlage" or "lock:right" pairs)
// and the validity dates.
class DesiredStateFile {
public:
    static constexpr char header[] =
        "Personalnummer;Nachname;Vorname;Titel;Schlösser;Rechte;Gültig ab;Gültig bis";

    // The fleet as it is: one row per system and active lock user with a personnel number,
    // rights spelled out, no dates; systems whose lock users were never read have none.
    struct Snapshot {
        QByteArray bytes;
        int rows = 0;
        int withoutPersNumber = 0; // active lock users left out: nothing identifies them
        int duplicates = 0;        // a second active lock user of one person on one system
    };
    static Snapshot snapshot(const QList<ExportLockSnapshot> &systems);

    // One field as the file holds it: a text a spreadsheet would run as a formula gets a
    // leading apostrophe (dropped again when the file is read); a field with ";", a quote or
    // a line break is quoted, its quotes doubled.
    static QString field(QStringView text);
    // Rights as the file can name them: 1 to 99, ascending, each once. What the plan compares
    // and the apply checks, so that a right the file cannot name never counts as a difference.
    static QList<int> nameableRights(QList<int> rights);
    // The rights of `member` as "lock:right" pairs, lock by lock, each lock's rights in
    // ascending order: "1:2 1:3 2:10".
    static QString rightsText(const LockMember &member);
};
