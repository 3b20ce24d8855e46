/*
 * Writes sample members, their rights and the controller list into a new box database inside one
 * transaction. Every random choice comes from a Mersenne Twister seeded by the box's seed and
 * index. The two fixed members come first, then generated members with ids 3 to members. The first
 * failed statement stops the run and leaves the database's message in *error. A right is stored as
 * RIGHTID = right + 100 × lock index.
 */
#include "MemberSeeder.h"

#include "SimDatabase.h"

#include <QVariantList>

#include <random>

namespace {

const char *const lastNames[] = {
    "Müller",   "Jäger",    "Weiß",     "Köhler",     "Groß",     "Schröder", "Böhm",
    "Krüger",   "Hoffmann", "Schäfer",  "Schmitz",    "Lehmann",  "Bäcker",   "Fuß",
    "Günther",  "Löwe",     "Straßer",  "O'Brien",    "D'Angelo", "Dell'Oro", "Nußbaum",
    "Hübner",   "Wagner",   "Zöllner",  "Maier-Löhr", "Becker",   "Kühn",     "Vogt",
    "Brückner", "Schulz",   "Fröhlich", "Hößl",       "Özdemir",  "Kaiser",   "Wößner",
};

const char *const firstNames[] = {
    "Anna",  "Jürgen", "Björn",     "Käthe",  "Sören", "Özlem",  "Günter", "Jörg",
    "Maria", "Lukas",  "Hans-Jörg", "Bärbel", "Zoë",   "Ulrike", "René",   "Frédéric",
    "Heike", "Tobias", "Dörte",     "Mia",    "Jan",   "Élodie", "Ömer",   "Grete",
};

// Four of the eight entries are empty, so about half of the generated members get no title.
const char *const titles[] = {"", "", "", "", "Dr.", "Prof. Dr.", "Dipl.-Ing.", "Mag."};

// Rights a lock user may hold besides the web administrator right (4 is not used).
const int ordinaryRights[] = {2, 3, 5, 6, 7, 8, 9};

} // namespace

bool MemberSeeder::seed(SimDatabase &db, const BoxSettings &s, QString *error) {
    // Mixing in the index gives each box in a run different data, while the same seed and index
    // always give the same data. The order of the pick() calls below is part of this, so
    // reordering them changes the data for a given seed.
    std::mt19937 rng(s.seed * 2246822519u + static_cast<quint32>(s.index) * 3266489917u + 1u);
    auto pick = [&rng](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };

    if (!db.transaction()) {
        *error = QStringLiteral("cannot start a transaction");
        return false;
    }
    const QString insertMember = QStringLiteral(
        "INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, ACTIVE, PERSNUMBER, "
        "LOCKUSER, PASSWORD) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QString insertRight =
        QStringLiteral("INSERT INTO RIGHTS (MEMBERS_ID, RIGHTID) VALUES (?, ?)");
    const QString insertController = QStringLiteral("INSERT INTO CONTROLLER (USERID) VALUES (?)");

    auto fail = [&](const SqlResult &r) {
        *error = r.error;
        return false;
    };

    // The administrator: every ordinary right on every lock, and right 1 on lock 1.
    SqlResult r =
        db.exec(insertMember, {1, QStringLiteral("Administrator"), QStringLiteral("Tresor"),
                               QString(), 0, 1, s.adminId, 1, s.adminPassword});
    if (!r.ok)
        return fail(r);
    // Right 1 goes on lock index 0 only (RIGHTID 1); rights 2, 3 and 7 go on every lock, for
    // example 102, 103 and 107 on the second lock.
    for (int lock = 0; lock < s.locks; ++lock) {
        for (int right : {1, 2, 3, 7}) {
            if (right == 1 && lock > 0)
                continue;
            if (!(r = db.exec(insertRight, {1, right + 100 * lock})).ok)
                return fail(r);
        }
    }
    // A member with a password but without the web administrator right.
    r = db.exec(insertMember, {2, QStringLiteral("Gast"), QStringLiteral("Günther"), QString(), 0,
                               1, s.adminId + 1, 2, s.adminPassword});
    if (!r.ok)
        return fail(r);
    if (!(r = db.exec(insertRight, {2, 2})).ok)
        return fail(r);

    // Personnel numbers start between 10000 and 10999 and grow by 1 to 37 per member, so the
    // generated numbers are strictly increasing.
    qint64 persNumber = 10000 + pick(0, 999);
    for (int id = 3; id <= s.members; ++id) {
        const QString last = QString::fromUtf8(lastNames[pick(0, std::size(lastNames) - 1)]);
        const QString first = QString::fromUtf8(firstNames[pick(0, std::size(firstNames) - 1)]);
        const QString title = QString::fromUtf8(titles[pick(0, std::size(titles) - 1)]);
        const bool active = pick(0, 9) != 0;
        persNumber += pick(1, 37);
        // Some personnel numbers need 64 bits.
        const qint64 pn = (id % 17 == 0) ? 5000000000LL + persNumber : persNumber;
        r = db.exec(insertMember,
                    {id, last, first, title, pick(0, 1), active ? 1 : 0, pn, id, QVariant()});
        if (!r.ok)
            return fail(r);
        for (int lock = 0; lock < s.locks; ++lock) {
            for (int right : ordinaryRights) {
                // Each ordinary right on each lock is granted with a chance of one in three. Right
                // 10 has a chance of one in twelve, and controller membership one in eight.
                if (pick(0, 2) == 0 && !(r = db.exec(insertRight, {id, right + 100 * lock})).ok)
                    return fail(r);
            }
            if (pick(0, 11) == 0 && !(r = db.exec(insertRight, {id, 10 + 100 * lock})).ok)
                return fail(r);
        }
        if (pick(0, 7) == 0 && !(r = db.exec(insertController, {id})).ok)
            return fail(r);
    }
    if (!db.commit()) {
        *error = QStringLiteral("cannot commit the sample data");
        return false;
    }
    return true;
}
