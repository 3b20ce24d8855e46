#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Decoded items of a query string or a form body. Only "%XX" is decoded: a "+" stays a plus
// sign, as the console's fully percent-encoded requests expect.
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
