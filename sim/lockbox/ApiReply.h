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

    QByteArray toXml(const QByteArray &root = "apInterface") const;

    // Text escaped for XML character data; characters XML 1.0 cannot carry are dropped.
    static QString escape(const QString &text);

private:
    QList<QPair<QString, QString>> values_;
};
