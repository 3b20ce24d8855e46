#pragma once

#include "export/InfoTable.h"

#include <QDate>
#include <QSortFilterProxyModel>
#include <QString>

class AuditTableModel;

// The viewer's filters over an AuditTableModel: a period of local dates (either end open),
// one action, a lock system (part of its host:port or server name, any case) and a person
// (part of the personnel or lock user number). An empty filter lets every entry pass.
class AuditFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit AuditFilterModel(QObject *parent = nullptr);

    void setEntries(AuditTableModel *entries);
    // Invalid dates leave that end of the period open.
    void setPeriod(const QDate &from, const QDate &to);
    // An action key of AuditAction; empty for every action.
    void setAction(const QString &action);
    void setSystem(const QString &text);
    void setPerson(const QString &text);

    // The rows that pass, with a header row of the column titles, for the export writers.
    InfoTable table() const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    AuditTableModel *m_entries = nullptr;
    QDate m_from;
    QDate m_to;
    QString m_action;
    QString m_system;
    QString m_person;
};
