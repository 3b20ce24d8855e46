#pragma once

#include "AuditEntry.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The entries of the audit trail as a table, oldest first, in the viewer's columns. Reads the
// trail's files as they are; a line that is no entry is left out (checking the chain is
// AuditVerifier's job).
class AuditTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column : int {
        Time = 0,
        ConsoleUser,
        OsUser,
        Action,
        System,
        Server,
        PersNumber,
        LockUser,
        Outcome,
        Detail,
        ColumnCount
    };

    explicit AuditTableModel(QObject *parent = nullptr);

    // The entries of `files`, in order; `skipped` counts the lines that are no entry. Pure:
    // safe on any thread.
    static QList<AuditEntry> read(const QStringList &files, int *skipped = nullptr);
    // The entries of one file's bytes, appended to `entries`; returns the lines that are none.
    static int parse(const QByteArray &bytes, QList<AuditEntry> &entries);
    void setEntries(QList<AuditEntry> entries, int skipped = 0);
    // Replaces the entries with those of `files`.
    void load(const QStringList &files);
    const AuditEntry &entry(int row) const { return m_entries.at(row); }
    // Lines of the files that are no entry.
    int skippedLines() const { return m_skipped; }

    // The cell text of an entry: local time, labels in the language of the user interface,
    // numbers in decimal (0: empty).
    static QString text(const AuditEntry &entry, int column);
    static QString columnTitle(int column);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<AuditEntry> m_entries;
    int m_skipped = 0;
};
