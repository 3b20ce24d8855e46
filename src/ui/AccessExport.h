#pragma once

#include "export/InfoTable.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class QIODevice;
class QWidget;

// Writes the access overview or the fleet's access report into a PDF, HTML or CSV file with the
// export's writers: asks for the file, writes it on the thread pool while the event loop keeps
// turning (a fleet's report has hundreds of thousands of rows), records the export in the
// audit trail and says whether it worked.
class AccessExport {
    Q_DECLARE_TR_FUNCTIONS(AccessExport)
public:
    // `title` heads the HTML and PDF forms; the CSV holds `table` only. `what` goes into the
    // audit entry's detail ("report=…"). True when the file was written.
    static bool run(QWidget *parent, const QString &caption, const QString &title,
                    const InfoTable &table, const QString &what);
    // The same with the table built by `build` on the thread pool, after the file was chosen.
    // A CSV file is written by `streamCsv` instead when it is given (rows, or -1 on failure).
    static bool run(QWidget *parent, const QString &caption, const QString &title,
                    const std::function<InfoTable()> &build, const QString &what,
                    const std::function<qint64(QIODevice &)> &streamCsv = {});
    // The same with several tables, one after the other (a CSV file holds them without the
    // title).
    static bool runTables(QWidget *parent, const QString &caption, const QString &title,
                          const std::function<QList<InfoTable>()> &build, const QString &what,
                          const std::function<qint64(QIODevice &)> &streamCsv = {});
    // The same without dialogs: writes `fileName` in the format its extension says.
    static bool write(const QString &fileName, const QString &title, const InfoTable &table);
    static bool write(const QString &fileName, const QString &title,
                      const QList<InfoTable> &tables);
    static InfoTable titleTable(const QString &title);
};
