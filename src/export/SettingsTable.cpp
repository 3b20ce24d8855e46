#include "SettingsTable.h"

#include "api/DvSysConfStruct.h"
#include "api/LwLockStatus.h"
#include "api/LwTcpApi.h"
#include "locks/LockwardenConnection.h"
#include "util/Utils.h"

#include <QStandardItem>
#include <QStandardItemModel>

namespace {

using Offset = DvSysConfStruct::Offset;

// Yes/no and number rows read one byte of the record each.
struct RecordRow {
    const char *label;
    int offset;
    int type;
};

const RecordRow recordRows[] = {
    {"Parallel Code", Offset::parallelCode, InfoCell::YesNo},
    {"4-Augen Öffnung", Offset::dualOpen, InfoCell::YesNo},
    {"4-Augen Konfiguration", Offset::dualConf, InfoCell::YesNo},
    {"Vorgegebene Reihenfolge der Schlösser", Offset::forcedSeq, InfoCell::YesNo},
    {"Automatische Verschließen", Offset::autoLock, InfoCell::YesNo},
    {"Schließen benötigt Code-Eingabe", Offset::codeLock, InfoCell::YesNo},
    {"Zeitverzögerung Schloss 1", Offset::openDelay + 0, InfoCell::Number},
    {"Zeitverzögerung Schloss 2", Offset::openDelay + 1, InfoCell::Number},
    {"Zeitverzögerung Schloss 3", Offset::openDelay + 2, InfoCell::Number},
    {"Freigabezeit Schloss 1", Offset::releaseTime + 0, InfoCell::Number},
    {"Freigabezeit Schloss 2", Offset::releaseTime + 1, InfoCell::Number},
    {"Freigabezeit Schloss 3", Offset::releaseTime + 2, InfoCell::Number},
    {"Stiller Alarm", Offset::silentAlarm, InfoCell::YesNo},
    {"Alarmverzögerung", Offset::alarmDelay, InfoCell::Number},
    {"TwinAlarm", Offset::twinAlarm, InfoCell::YesNo},
    {"Scharfschaltungscode", Offset::BASarmCode, InfoCell::YesNo},
    {"Zwei Benutzergruppen", Offset::wtu, InfoCell::YesNo},
    {"zweite Benutzergruppe ab", Offset::boundryUsergrp2, InfoCell::Number},
    {"Benutzer aus einer Gruppe", Offset::singleGroup, InfoCell::YesNo},
    {"Benutzer aus untersch. Gruppen", Offset::dualGroup, InfoCell::YesNo},
    {"Code Eingabe mit Pfeiltasten", Offset::codeMenu, InfoCell::YesNo},
    {"Keine Trivialcodes", Offset::trivialCheck, InfoCell::YesNo},
    {"Personalnummern", Offset::personnelNum, InfoCell::YesNo},
};

QList<InfoCell> row(const QString &label, const InfoCell &value) {
    return {InfoCell::textCell(label), value};
}

} // namespace

InfoTable buildSettingsTable(const LwStatusValues &status, const DvSysConfStruct &record) {
    InfoTable table;
    table.backgroundColour = QStringLiteral("#ffffff");
    table.borderWidth = 0;
    table.widthPercent = 0;
    table.appendRow({InfoCell::textCell(QStringLiteral("Einstellung")),
                     InfoCell::textCell(QStringLiteral("Wert"))});
    table.headerRow = true;
    table.alternateRows = true;

    table.appendRow(
        row(QStringLiteral("Schlossbezeichnung"), InfoCell::externalTextCell(status.serverName)));
    table.appendRow(
        row(QStringLiteral("Software Version"), InfoCell::externalTextCell(status.version)));
    table.appendRow(row(QStringLiteral("Denvaro"),
                        InfoCell::textCell(Utils::controllerVariantName(status.dvVersion))));
    table.appendRow(
        row(QStringLiteral("RA-Vor Version"), InfoCell::numberCell(status.ipboxVersion)));
    table.appendRow(row(QStringLiteral("Schlösser"), InfoCell::numberCell(status.numberOfLocks)));
    table.appendRow(row(QStringLiteral("Display Text"),
                        InfoCell::externalTextCell(QString::fromUtf8(record.systemLineText()))));

    // The record also has a second arm-code flag; it is shown once, as "Scharfschaltungscode".
    for (const RecordRow &setting : recordRows) {
        const int byte = record.at(setting.offset);
        table.appendRow(row(QString::fromUtf8(setting.label), setting.type == InfoCell::YesNo
                                                                  ? InfoCell::yesNoCell(byte)
                                                                  : InfoCell::numberCell(byte)));
    }
    return table;
}

InfoTable buildSettingsTable(const LockwardenConnection *connection) {
    return buildSettingsTable(connection->status()->values(), connection->api()->configRecord());
}

void fillItemModel(QStandardItemModel *model, const InfoTable &table, bool useHeader) {
    if (model == nullptr)
        return;
    qsizetype first = 0;
    if (useHeader && !table.rows.isEmpty()) {
        const QList<InfoCell> &titles = table.rows.first();
        for (int column = 0; column < titles.size(); ++column)
            model->setHorizontalHeaderItem(column, new QStandardItem(titles.at(column).text));
        first = 1;
    }
    for (qsizetype source = first; source < table.rows.size(); ++source) {
        const int modelRow = static_cast<int>(source - first);
        const QList<InfoCell> &cells = table.rows.at(source);
        for (int column = 0; column < cells.size(); ++column) {
            const InfoCell &cell = cells.at(column);
            if (cell.type == InfoCell::Html)
                continue;
            model->setItem(modelRow, column, new QStandardItem(cell.displayText()));
        }
    }
}
