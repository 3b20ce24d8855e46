#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Decoded items of a query string or a form body, read the way form-decoding web servers read
// them: "+" is a space and "%2B" a plus sign. A client that sends "+" unencoded loses it here,
// as it would at a real box.
class QueryItems {
public:
    QueryItems() = default;
    explicit QueryItems(const QByteArray &raw);

    bool has(const QString &key) const;
    // The first value given for key, or an empty text.
    QString value(const QString &key) const;
    bool isEmpty() const { return items_.isEmpty(); }

private:
    QList<QPair<QString, QString>> items_;
};
