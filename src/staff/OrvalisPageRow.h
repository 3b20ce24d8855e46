#pragma once

#include <QByteArrayView>
#include <QStringList>

#include <vector>

// One row of the staff directory's page while it is being read: the names of its columns and
// its values as UTF-8 views into the page text (or into the reader's scratch buffer, for a
// literal with doubled quotes). A NULL value is a null view, '' an empty one. The views and the
// column list are only valid during the call that receives the row.
struct OrvalisPageRow {
    const QStringList *columns = nullptr;
    // Changes whenever the column list does, so a reader can map names to positions once per
    // column list instead of once per row.
    int columnList = 0;
    std::vector<QByteArrayView> values; // one per column

    qsizetype size() const { return qsizetype(values.size()); }
    QByteArrayView value(qsizetype column) const { return values[size_t(column)]; }
};
