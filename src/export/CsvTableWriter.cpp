#include "CsvTableWriter.h"

QString CsvTableWriter::toCsv(const QList<InfoTable> &tables) {
    QString text;
    for (const InfoTable &table : tables) {
        for (const QList<InfoCell> &row : table.rows) {
            for (const InfoCell &cell : row) {
                text += cell.displayText();
                text += QLatin1Char('\t');
            }
            text += QLatin1Char('\n');
        }
    }
    return text;
}
