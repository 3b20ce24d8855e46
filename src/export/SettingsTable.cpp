/*
 * Builds the settings table of one lock system and copies InfoTables into Qt item models. The
 * table opens with a header row, then six rows taken from the status block and the record's
 * display text. Then comes one row per recordRows entry, which reads a single record byte at its
 * offset and shows it as yes/no or as a number. The connection overload only fetches the two
 * copies and forwards them. fillItemModel is the path by which an InfoTable reaches a
 * QStandardItemModel.
 */
#include "SettingsTable.h"

#include "api/DvSysConfStruct.h"
#include "api/LwLockStatus.h"
#include "api/LwTcpApi.h"
#include "locks/LockwardenConnection.h"
#include "util/Utils.h"

#include <QCoreApplication>
#include <QStandardItem>
#include <QStandardItemModel>

namespace {

using Offset = DvSysConfStruct::Offset;

// Yes/no and number rows read one byte of the record each.
struct RecordRow {
    // Untranslated source text, translated when the row is built.
    const char *label;
    // Byte offset into the configuration record.
    int offset;
    // InfoCell::YesNo gives a yes/no cell; any other value is shown as a number.
    int type;
};

// Rows appear in this order. Each delay and release-time setting has three entries on consecutive
// bytes, base plus 0 to 2 for locks 1 to 3. Every entry reads exactly one byte.
const RecordRow recordRows[] = {
    {QT_TRANSLATE_NOOP("SettingsTable", "Parallel Code"), Offset::parallelCode, InfoCell::YesNo},
    {QT_TRANSLATE_NOOP("SettingsTable", "4-Augen Öffnung"), Offset::dualOpen, InfoCell::YesNo},
    {QT_TRANSLATE_NOOP("SettingsTable", "4-Augen Konfiguration"), Offset::dualConf,
     InfoCell::YesNo},
    {QT_TRANSLATE_NOOP("SettingsTable", "Vorgegebene Reihenfolge der Schlösser"), Offset::forcedSeq,
     InfoCell::YesNo},
    {QT_TRANSLATE_NOOP("SettingsTable", "Automatische Verschließen"), Offset::autoLock,
     InfoCell::YesNo},
    {QT_TRANSLATE_NOOP("SettingsTable", "Schließen benötigt Code-Eingabe"), Offset::codeLock,
     InfoCell::YesNo},
    {QT_TRANSLATE_NOOP("SettingsTable", "Zeitverzögerung Schloss 1"), Offset::openDelay + 0,
     InfoCell::Number},
    {QT_TRANSLATE_NOOP("SettingsTable", "Zeitverzögerung Schloss 2"), Offset::openDelay + 1,
     InfoCell::Number},
    {QT_TRANSLATE_NOOP("SettingsTable", "Zeitverzögerung Schloss 3"), Offset::openDelay + 2,
     InfoCell::Number},
    {QT_TRANSLATE_NOOP("SettingsTable", "Freigabezeit Schloss 1"), Offset::releaseTime + 0,
     InfoCell::Number},
    {QT_TRANSLATE_NOOP("SettingsTable", "Freigabezeit Schloss 2"), Offset::releaseTime + 1,
     InfoCell::Number},
    {QT_TRANSLATE_NOOP("SettingsTable", "Freigabezeit Schloss 3"), Offset::releaseTime + 2,
     InfoCell::Number},
    {QT_TRANSLATE_NOOP("SettingsTable", "Stiller Alarm"), Offset::silentAlarm, InfoCell::YesNo},
    {QT_TRANSLATE_NOOP("SettingsTable", "Alarmverzögerung"), Offset::alarmDelay, InfoCell::Number},
    {QT_TRANSLATE_NOOP("SettingsTable", "TwinAlarm"), Offset::twinAlarm, InfoCell::YesNo},
    {QT_TRANSLATE_NOOP("SettingsTable", "Scharfschaltungscode"), Offset::BASarmCode,
     InfoCell::YesNo},
    {QT_TRANSLATE_NOOP("SettingsTable", "Zwei Benutzergruppen"), Offset::wtu, InfoCell::YesNo},
    {QT_TRANSLATE_NOOP("SettingsTable", "zweite Benutzergruppe ab"), Offset::boundryUsergrp2,
     InfoCell::Number},
    {QT_TRANSLATE_NOOP("SettingsTable", "Benutzer aus einer Gruppe"), Offset::singleGroup,
     InfoCell::YesNo},
    {QT_TRANSLATE_NOOP("SettingsTable", "Benutzer aus untersch. Gruppen"), Offset::dualGroup,
     InfoCell::YesNo},
    {QT_TRANSLATE_NOOP("SettingsTable", "Code Eingabe mit Pfeiltasten"), Offset::codeMenu,
     InfoCell::YesNo},
    {QT_TRANSLATE_NOOP("SettingsTable", "Keine Trivialcodes"), Offset::trivialCheck,
     InfoCell::YesNo},
    {QT_TRANSLATE_NOOP("SettingsTable", "Personalnummern"), Offset::personnelNum, InfoCell::YesNo},
};

// A two-cell row: the label as a text cell, then the prepared value cell.
QList<InfoCell> row(const QString &label, const InfoCell &value) {
    return {InfoCell::textCell(label), value};
}

} // namespace

InfoTable buildSettingsTable(const LwStatusValues &status, const DvSysConfStruct &record) {
    InfoTable table;
    table.backgroundColour = QStringLiteral("#ffffff");
    // Border and width are set to their defaults explicitly: no visible border and no width
    // attribute in HTML.
    table.borderWidth = 0;
    table.widthPercent = 0;
    table.appendRow(
        {InfoCell::textCell(QCoreApplication::translate("SettingsTable", "Einstellung")),
         InfoCell::textCell(QCoreApplication::translate("SettingsTable", "Wert"))});
    // The row just appended becomes the header: bold in HTML, and the column titles when
    // fillItemModel runs with useHeader.
    table.headerRow = true;
    table.alternateRows = true;

    table.appendRow(row(QCoreApplication::translate("SettingsTable", "Schlossbezeichnung"),
                        InfoCell::textCell(status.serverName)));
    table.appendRow(row(QCoreApplication::translate("SettingsTable", "Software Version"),
                        InfoCell::textCell(status.version)));
    table.appendRow(row(QStringLiteral("Denvaro"),
                        InfoCell::textCell(Utils::controllerVariantName(status.dvVersion))));
    table.appendRow(row(QCoreApplication::translate("SettingsTable", "RA-Vor Version"),
                        InfoCell::numberCell(status.ipboxVersion)));
    table.appendRow(row(QCoreApplication::translate("SettingsTable", "Schlösser"),
                        InfoCell::numberCell(status.numberOfLocks)));
    // The display text bytes are decoded as UTF-8, and QString::fromUtf8 replaces invalid
    // sequences.
    table.appendRow(row(QCoreApplication::translate("SettingsTable", "Display Text"),
                        InfoCell::textCell(QString::fromUtf8(record.systemLineText()))));

    // The record also has a second arm-code flag; it is shown once, as "Scharfschaltungscode".
    for (const RecordRow &setting : recordRows) {
        // The byte is carried as an int, so a yes/no cell shows Ja for any nonzero byte and Nein
        // for zero.
        const int byte = record.at(setting.offset);
        table.appendRow(row(QCoreApplication::translate("SettingsTable", setting.label),
                            setting.type == InfoCell::YesNo ? InfoCell::yesNoCell(byte)
                                                            : InfoCell::numberCell(byte)));
    }
    return table;
}

InfoTable buildSettingsTable(const LockwardenConnection *connection) {
    // `connection` must not be null; its status() and api() results are used directly.
    return buildSettingsTable(connection->status()->values(), connection->api()->configRecord());
}

void fillItemModel(QStandardItemModel *model, const InfoTable &table, bool useHeader) {
    // A null model leaves nothing to fill.
    if (model == nullptr)
        return;
    qsizetype first = 0;
    // With useHeader set on an empty table, no header is set, first stays 0 and the loop below
    // writes nothing.
    if (useHeader && !table.rows.isEmpty()) {
        const QList<InfoCell> &titles = table.rows.first();
        // Header items take the raw text field rather than displayText, so a number or yes/no cell
        // in the first row gives an empty title.
        for (int column = 0; column < titles.size(); ++column)
            model->setHorizontalHeaderItem(column, new QStandardItem(titles.at(column).text));
        first = 1;
    }
    for (qsizetype source = first; source < table.rows.size(); ++source) {
        // Model rows count from 0 after the skipped header: with useHeader, source row 1 goes to
        // model row 0.
        const int modelRow = static_cast<int>(source - first);
        const QList<InfoCell> &cells = table.rows.at(source);
        for (int column = 0; column < cells.size(); ++column) {
            const InfoCell &cell = cells.at(column);
            // A skipped HTML cell leaves its position unset, and the later cells keep their column
            // index instead of shifting left.
            if (cell.type == InfoCell::Html)
                continue;
            // The model takes ownership of each new item and grows as needed, so short rows leave
            // their missing cells empty. Items already in the model at other positions are left as
            // they are.
            model->setItem(modelRow, column, new QStandardItem(cell.displayText()));
        }
    }
}
