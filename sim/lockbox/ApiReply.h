#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The XML document of one API reply: a root element with one text child per value, in the
// order the values were added.
class ApiReply {
public:
    ApiReply &add(const QString &name, const QString &value);
    ApiReply &add(const QString &name, qint64 value);
    bool isEmpty() const { return values_.isEmpty(); }
    // The first value named `name` (empty when there is none).
    QString value(const QString &name) const;
    bool contains(const QString &name) const;
    // Replaces the value of every element named `name`; removes them all.
    ApiReply &replace(const QString &name, const QString &value);
    ApiReply &remove(const QString &name);

    QByteArray toXml(const QByteArray &root = "apInterface") const;

    // Text escaped for XML character data; characters XML 1.0 cannot carry are dropped.
    static QString escape(const QString &text);

private:
    QList<QPair<QString, QString>> values_;
};
