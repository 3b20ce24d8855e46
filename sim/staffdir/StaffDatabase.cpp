/*
 * Builds and queries a SQLite database with the tables ROLES, MEMBERS and MEMBERRIGHTS, through
 * one named Qt SQL connection per instance. open() creates the connection and, for a database
 * without a MEMBERS table, calls createAndSeed(). That writes the fixed sample rows and then
 * seeded random extra roles and members. open() then switches the connection to query-only.
 * select() accepts only a single SELECT, runs it and renders each row as an INSERT line whose
 * values are SQL literals.
 */
#include "StaffDatabase.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

namespace {

struct SampleRole {
    int id;
    const char *name;
    int parent;
    int active;
};

// The hierarchy under 1 "Zentrale". Ordered by PARENT, "Werttransport" (parent 9) comes
// before its parent "Sicherheit" (parent 10); "Projektgruppe Übergabe" names a parent that does
// not exist; "Kassenprüfung" hangs under an inactive role; "Extern" has no parent at all.
const SampleRole sampleRoles[] = {
    {1, "Zentrale", 0, 1},
    {2, "Technik", 1, 1},
    {3, "Service", 2, 1},
    {4, "Kasse", 1, 1},
    {5, "Tresor", 1, 1},
    {7, "Werttransport", 9, 1},
    {8, "Nachtschicht", 3, 1},
    {9, "Sicherheit", 10, 1},
    {10, "Objektschutz", 1, 1},
    {11, "Alt-Archiv", 1, 0},
    {12, "Projektgruppe Übergabe", 99, 1},
    {13, "Extern", 0, 1},
    {14, "Revision & Prüfung", 1, 1},
    {15, "Kassenprüfung", 11, 1},
};

struct SampleMember {
    int id;
    const char *lastName;
    const char *firstName;
    const char *title; // nullptr: NULL in the database
    int oneOpen;
    int active;
    // qint64, so that numbers beyond int range, such as the last sample's, bind as 64-bit
    // integers.
    qint64 persNumber;
};

const SampleMember sampleMembers[] = {
    {1, "Müller", "Anna", "", 0, 1, 4711},
    {2, "Schröder", "Jörg", "Dr.", 1, 1, 4712},
    {3, "Weiß", "Jürgen", "", 0, 1, 4713},
    {4, "Meier, Jr.", "Hans", "", 0, 1, 4714},
    {5, "O'Brien", "Seán", "", 0, 1, 4715},
    {6, "Groß", "", "", 0, 1, 4716},
    {7, "Bäcker", "Lütfiye", "", 1, 1, 4717},
    {8, "Köhler", "Günther", "", 0, 0, 4718},
    {9, "Öztürk", "Ayşe", "Dipl.-Ing.", 0, 1, 4719},
    {10, "Zimmermann", "Käthe", "", 0, 1, 4720},
    {11, "Fuchs", "Björn", nullptr, 0, 1, 4721},
    {12, "Schmidt", "Eva", "Leitung <Tresor> & Kasse", 0, 1, 4722},
    {13, "Hoffmann", "Ulrich", "", 0, 0, 4723},
    {14, "Krüger", "Maximilian", "", 1, 1, 9007199254740993LL},
};

// (member, role). Anna Müller is in two roles; member 8 is inactive; member 99 is unknown.
const int sampleRights[][2] = {
    {2, 2}, {1, 2},   {1, 3},   {3, 3},   {4, 4},  {5, 5},  {6, 5},  {7, 7},  {8, 3},
    {9, 9}, {10, 12}, {11, 15}, {12, 14}, {13, 4}, {14, 8}, {99, 2}, {3, 13},
};

const char *const generatedLastNames[] = {
    "Müller", "Schmidt",    "Schneider", "Fischer", "Weber",   "Meyer",      "Wagner",
    "Becker", "Schulz",     "Hoffmann",  "Schäfer", "Koch",    "Bauer",      "Richter",
    "Klein",  "Wolf",       "Schröder",  "Neumann", "Schwarz", "Zimmermann", "Braun",
    "Krüger", "Hofmann",    "Hartmann",  "Lange",   "Schmitt", "Werner",     "Schmitz",
    "Krause", "Meier, Jr.", "O'Connor",  "Jäger",   "Günther", "Groß",       "Weiß"};
const char *const generatedFirstNames[] = {
    "Jürgen", "Sören",  "Björn", "Jörg", "Käthe", "Hanna", "Lea",     "Günther", "Ömer",  "Zoë",
    "Ute",    "Dieter", "Anke",  "Jan",  "Marie", "",      "Rüdiger", "Bärbel",  "Claus", "Ines"};
const char *const generatedRoleWords[] = {"Bereich", "Abteilung", "Gruppe",
                                          "Team",    "Referat",   "Stelle"};

// Element count of a built-in array as an int, as QRandomGenerator::bounded expects.
template <typename T, size_t N> constexpr int countOf(const T (&)[N]) {
    return int(N);
}

// The statement must be one SELECT: an optional trailing semicolon, no other one outside
// string literals or quoted names.
bool isSingleSelect(const QString &statement) {
    // Trimming first means a trailing semicolon followed by spaces is still chopped.
    QString text = statement.trimmed();
    if (text.endsWith(QLatin1Char(';'))) {
        text.chop(1);
    }
    // The seventh character must be a space or '*', so "SELECT*FROM ROLES" passes, while
    // "SELECTED" and a bare "SELECT" are refused.
    if (!text.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) || text.size() < 7 ||
        !(text.at(6).isSpace() || text.at(6) == QLatin1Char('*'))) {
        return false;
    }
    QChar quote;
    // Inside quotes only the closing character is looked for; a doubled '' simply closes and
    // reopens the literal. A ';' counts only outside quotes.
    for (const QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            }
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') ||
                   c == QLatin1Char('`')) {
            quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        } else if (c == QLatin1Char(';')) {
            return false;
        }
    }
    // An unclosed quote is refused as well, as in "SELECT 'a;".
    return quote.isNull();
}

QString sqlLiteral(const QVariant &value) {
    if (value.isNull()) {
        return QStringLiteral("NULL");
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        // Numbers go in unquoted through toString. Any other type, including dates and blobs,
        // becomes a quoted string with apostrophes doubled, so O'Brien becomes 'O''Brien'.
        return value.toString();
    default: {
        QString text = value.toString();
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

} // namespace

StaffDatabase::StaffDatabase()
    : m_connectionName(QStringLiteral("staffdir-%1").arg(quintptr(this), 0, 16)) {}

StaffDatabase::~StaffDatabase() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen()) {
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool StaffDatabase::open(const Options &options, QString *error) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(options.file.isEmpty() ? QStringLiteral(":memory:") : options.file);
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    // Seeding depends only on MEMBERS being absent, so a file that already has one is used as it
    // is and the options' counts and seed are ignored.
    if (!db.tables().contains(QStringLiteral("MEMBERS")) && !createAndSeed(options, error)) {
        return false;
    }
    // From here on the page can only read.
    QSqlQuery pragma(db);
    if (!pragma.exec(QStringLiteral("PRAGMA query_only = ON"))) {
        *error = pragma.lastError().text();
        return false;
    }
    return true;
}

bool StaffDatabase::createAndSeed(const Options &options, QString *error) {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName);
    QSqlQuery q(db);
    const char *const schema[] = {
        "CREATE TABLE ROLES (ID INTEGER PRIMARY KEY, NAME TEXT, PARENT INTEGER, ACTIVE INTEGER)",
        "CREATE TABLE MEMBERS (ID INTEGER PRIMARY KEY, LASTNAME TEXT, FIRSTNAME TEXT, TITLE TEXT, "
        "ONEOPEN INTEGER, ACTIVE INTEGER, PERSNUMBER INTEGER)",
        "CREATE TABLE MEMBERRIGHTS (MEMBERS_ID INTEGER, ROLES_ID INTEGER)",
    };
    // The tables are created outside the transaction; if seeding later fails and rolls back, they
    // stay empty.
    for (const char *statement : schema) {
        if (!q.exec(QString::fromLatin1(statement))) {
            *error = q.lastError().text();
            return false;
        }
    }
    db.transaction();

    QSqlQuery role(db);
    role.prepare(
        QStringLiteral("INSERT INTO ROLES (ID, NAME, PARENT, ACTIVE) VALUES (?, ?, ?, ?)"));
    QList<int> activeRoles;
    // Values bind in placeholder order, ID, NAME, PARENT, ACTIVE, and exec consumes them.
    // activeRoles also collects generated roles, since they go through this lambda too.
    auto addRole = [&](int id, const QString &name, int parent, int active) {
        role.addBindValue(id);
        role.addBindValue(name);
        role.addBindValue(parent);
        role.addBindValue(active);
        if (active) {
            activeRoles.append(id);
        }
        return role.exec();
    };
    QSqlQuery member(db);
    member.prepare(QStringLiteral("INSERT INTO MEMBERS (ID, LASTNAME, FIRSTNAME, TITLE, ONEOPEN, "
                                  "ACTIVE, PERSNUMBER) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery right(db);
    right.prepare(QStringLiteral("INSERT INTO MEMBERRIGHTS (MEMBERS_ID, ROLES_ID) VALUES (?, ?)"));
    auto addRight = [&](int memberId, int roleId) {
        right.addBindValue(memberId);
        right.addBindValue(roleId);
        return right.exec();
    };

    // With `ok && ...`, no insert runs after the first failure, so the earliest error stays in the
    // query's lastError.
    bool ok = true;
    for (const SampleRole &r : sampleRoles) {
        ok = ok && addRole(r.id, QString::fromUtf8(r.name), r.parent, r.active);
    }
    for (const SampleMember &m : sampleMembers) {
        member.addBindValue(m.id);
        member.addBindValue(QString::fromUtf8(m.lastName));
        member.addBindValue(QString::fromUtf8(m.firstName));
        member.addBindValue(m.title ? QVariant(QString::fromUtf8(m.title))
                                    : QVariant(QMetaType::fromType<QString>()));
        member.addBindValue(m.oneOpen);
        member.addBindValue(m.active);
        member.addBindValue(m.persNumber);
        ok = ok && member.exec();
    }
    for (const auto &r : sampleRights) {
        ok = ok && addRight(r[0], r[1]);
    }

    // Generated roles hang under a random earlier role; generated staff get one or two roles.
    QRandomGenerator random(options.seed);
    const QList<int> sampleActiveRoles = activeRoles;
    // Candidate parents: role 1 plus each active sample role except 1 and 13, so inactive role 11
    // and the parentless role 13 never get generated children.
    QList<int> parents = {1};
    for (int id : sampleActiveRoles) {
        if (id != 1 && id != 13) {
            parents.append(id);
        }
    }
    // Generated roles start at index 14, the sample's size, so the first generated id is 114.
    // Their number is only what is still missing up to options.roles. Each new role is appended to
    // parents, so later ones may hang under it.
    for (int i = countOf(sampleRoles); ok && i < options.roles; ++i) {
        const int id = 100 + i;
        const int parent = parents.at(random.bounded(int(parents.size())));
        const QString name =
            QStringLiteral("%1 %2")
                .arg(QString::fromLatin1(
                    generatedRoleWords[random.bounded(countOf(generatedRoleWords))]))
                .arg(id);
        ok = addRole(id, name, parent, 1);
        parents.append(id);
    }
    // At this point activeRoles also holds the generated roles. Removing 1 means no generated
    // member is put in the top role.
    QList<int> assignable = activeRoles;
    assignable.removeAll(1);
    // With options.staff at most 14, no member is generated. Otherwise ids start at 1014, and each
    // tenth index is inactive: i = 19 gives id 1019 with ACTIVE 0 and PERSNUMBER 101019.
    for (int i = countOf(sampleMembers); ok && i < options.staff; ++i) {
        const int id = 1000 + i;
        member.addBindValue(id);
        member.addBindValue(
            QString::fromUtf8(generatedLastNames[random.bounded(countOf(generatedLastNames))]));
        member.addBindValue(
            QString::fromUtf8(generatedFirstNames[random.bounded(countOf(generatedFirstNames))]));
        member.addBindValue(random.bounded(8) == 0 ? QStringLiteral("Dr.") : QString(""));
        member.addBindValue(random.bounded(4) == 0 ? 1 : 0);
        member.addBindValue(i % 10 == 9 ? 0 : 1);
        member.addBindValue(qint64(100000) + id);
        ok = member.exec();
        // One or two draws from assignable; both draws may pick the same role.
        const int roleCount = 1 + random.bounded(2);
        for (int k = 0; ok && k < roleCount; ++k) {
            ok = addRight(id, assignable.at(random.bounded(int(assignable.size()))));
        }
    }
    if (!ok) {
        *error = db.lastError().text() + role.lastError().text() + member.lastError().text() +
                 right.lastError().text();
        db.rollback();
        return false;
    }
    return db.commit();
}

int StaffDatabase::select(const QString &statement, int limit, QString *lines, int *rowCount,
                          QString *error) const {
    // The outputs are reset first, so a refused or failed statement leaves an empty text and zero
    // rows.
    lines->clear();
    *rowCount = 0;
    if (!isSingleSelect(statement)) {
        *error = QStringLiteral("Nur eine einzelne SELECT-Anweisung ist erlaubt.");
        return SelectRefused;
    }
    QSqlQuery q(QSqlDatabase::database(m_connectionName));
    q.setForwardOnly(true);
    // The statement is executed exactly as given, without the semicolon trimming done for the
    // check.
    if (!q.exec(statement)) {
        *error = q.lastError().text();
        return SelectFailed;
    }
    const QSqlRecord record = q.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i) {
        names.append(record.fieldName(i));
    }
    // For a query on ID and NAME this gives "INSERT INTO [TABLE] (ID, NAME) VALUES (", completed
    // per row to, say, "(1, 'Zentrale')" and a line feed.
    const QString head =
        QStringLiteral("INSERT INTO [TABLE] (") + names.join(QLatin1String(", ")) + ") VALUES (";
    // A limit of 0 or less means no cap. With limit 2 the loop stops after the second row, once
    // rowCount reaches 2.
    while (q.next() && (limit <= 0 || *rowCount < limit)) {
        lines->append(head);
        for (int i = 0; i < names.size(); ++i) {
            if (i > 0) {
                lines->append(QLatin1String(", "));
            }
            lines->append(sqlLiteral(q.value(i)));
        }
        lines->append(QLatin1String(")\n"));
        ++*rowCount;
    }
    // A query with no rows is still SelectOk, with an empty text and a rowCount of 0.
    return SelectOk;
}
