#pragma once

#include <QSqlDatabase>
#include <QString>

// The stand-in's SQLite database: ROLES, MEMBERS and MEMBERRIGHTS with a fixed sample
// (role hierarchy, German names, inactive staff) and optionally many generated entries.
class StaffDatabase {
public:
    struct Options {
        QString file;     // empty: in memory
        int staff = 0;    // at least this many staff members (sample + generated)
        int roles = 0;    // at least this many roles (sample + generated)
        quint32 seed = 1; // seed of the generated entries
    };

    // Result codes of select().
    enum SelectResult { SelectOk = 0, SelectRefused = 1, SelectFailed = 2 };

    StaffDatabase();
    ~StaffDatabase();
    StaffDatabase(const StaffDatabase &) = delete;
    StaffDatabase &operator=(const StaffDatabase &) = delete;

    // Opens (and, when it holds no tables yet, creates and seeds) the database. After that the
    // connection is read-only. Returns false with a message in `error` on failure.
    bool open(const Options &options, QString *error);

    // Runs one SELECT statement and writes one line per row, in the page's form
    // "INSERT INTO [TABLE] (COL, COL) VALUES (val, val)" + line feed, values as SQL literals.
    // `limit` > 0 caps the number of rows. Anything but a single SELECT is refused.
    int select(const QString &statement, int limit, QString *lines, int *rowCount,
               QString *error) const;

private:
    bool createAndSeed(const Options &options, QString *error);

    QString m_connectionName;
};
