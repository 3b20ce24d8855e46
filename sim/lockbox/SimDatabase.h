#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Result of one SQL statement: rows as texts (NULL gives an empty text).
struct SqlResult {
    bool ok = false;
    bool isSelect = false;
    QList<QStringList> rows;
    int affected = 0;
    QString error;
};

// One box's SQLite database: the member tables the console works on and the stand-in's own
// records of what reached the box.
class SimDatabase {
public:
    explicit SimDatabase(const QString &connectionName);
    ~SimDatabase();
    SimDatabase(const SimDatabase &) = delete;
    SimDatabase &operator=(const SimDatabase &) = delete;

    // Opens (creating when needed) the file, or an in-memory database for ":memory:", and
    // creates missing tables. Returns false with a message.
    bool open(const QString &path, QString *error);
    bool isEmpty() const;

    SqlResult exec(const QString &sql, const QVariantList &values = {});
    bool transaction();
    bool commit();

    // Login rule of the box: 0 ok, 1 unknown user number, 2 wrong password, 3 no right 1 on
    // lock 1. The member id goes to memberId on 0.
    int checkLogin(qint64 persNumber, const QString &password, qint64 *memberId);

    void recordChange(const QString &sql, int rightsChanged, int rc);
    void recordCommand(int dvcmd, qint64 userId);
    void recordRelease(qint64 lockUser, qint64 timestamp, int rc);

private:
    QString name_;
};
