/*
 * Checks the settings table that the export builds from a lock box's status values and its raw
 * configuration record, and how such a table fills a Qt item model. buildSettingsTable turns an
 * LwStatusValues and a DvSysConfStruct into an InfoTable of two-cell rows. The tests compare each
 * row's label, cell kind, alignment and value, the text InfoCell::displayText gives per kind, and
 * the table's layout flags. A record of distinct non-zero bytes shows reads from the wrong
 * position as wrong numbers, while an otherwise empty record checks the defaults.
 */
#include "api/DvSysConfStruct.h"
#include "api/LwLockStatus.h"
#include "export/SettingsTable.h"

#include <QStandardItemModel>
#include <QtTest>

// Registers InfoCell with the meta-type system, so QTest::addColumn<InfoCell> and QFETCH can store
// and fetch cells in the cellText data table.
Q_DECLARE_METATYPE(InfoCell)

namespace {

// A record whose bytes all differ near the shown fields, so a field read from the wrong offset
// shows the wrong number.
DvSysConfStruct distinctRecord() {
    DvSysConfStruct record;
    // Byte i becomes (i*7+3)%251+1, so every byte lies in 1..251 and is never zero, and neighbours
    // differ by 7 modulo 251. For example, bytes 0, 1 and 2 hold 4, 11 and 18. Each flag therefore
    // reads as set, and a shifted read returns a different number.
    for (size_t i = 0; i < record.bytes.size(); ++i)
        record.bytes[i] = static_cast<uint8_t>((i * 7 + 3) % 251 + 1);
    const QByteArray line("Filiale Nord 007");
    // The 16 characters fill the display field without a terminating NUL, so the whole field must
    // be shown. The bytes after it stay non-zero.
    std::copy(line.begin(), line.end(), record.bytes.begin() + DvSysConfStruct::systemLine);
    return record;
}

// The server name carries an umlaut and angle brackets, so the Text cell is checked to keep them
// unchanged rather than escaped.
LwStatusValues sampleStatus() {
    LwStatusValues status;
    status.serverName = QStringLiteral("Tresor Köln <Süd>");
    status.version = QStringLiteral("2.4.1");
    status.dvVersion = 2;
    status.ipboxVersion = 31;
    status.numberOfLocks = 2;
    return status;
}

// Returns the index of the first row whose first cell has exactly this text, skipping empty rows.
// It returns -1 when no row matches.
int rowOf(const InfoTable &table, const QString &label) {
    for (int i = 0; i < table.rows.size(); ++i) {
        if (!table.rows.at(i).isEmpty() && table.rows.at(i).first().text == label)
            return i;
    }
    return -1;
}

} // namespace

class TestSettingsTable : public QObject {
    Q_OBJECT

private slots:
    // A default InfoTable has no rows and all its flags off. cellText on a cell that does not
    // exist gives an empty string.
    void newTableIsEmpty() {
        const InfoTable table;
        QVERIFY(table.rows.isEmpty());
        QVERIFY(!table.headerRow);
        QVERIFY(!table.alternateRows);
        QCOMPARE(table.borderWidth, 0);
        QCOMPARE(table.widthPercent, 0);
        QCOMPARE(table.backgroundColour, QString());
        QCOMPARE(table.cellText(0, 0), QString());
    }

    void cellText_data() {
        QTest::addColumn<InfoCell>("cell");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << InfoCell::textCell("Wert") << "Wert";
        QTest::newRow("number") << InfoCell::numberCell(-42) << "-42";
        QTest::newRow("64-bit personnel number")
            << InfoCell::numberCell(Q_INT64_C(9007199254740993)) << "9007199254740993";
        QTest::newRow("yes/no 0") << InfoCell::yesNoCell(0) << "Nein";
        QTest::newRow("yes/no 1") << InfoCell::yesNoCell(1) << "Ja";
        QTest::newRow("yes/no 2") << InfoCell::yesNoCell(2) << "Ja";
        QTest::newRow("yes/no 255") << InfoCell::yesNoCell(255) << "Ja";
        QTest::newRow("html") << InfoCell::htmlCell("<b>x</b>") << "<b>x</b>";
    }
    // The yes/no rows show that any non-zero byte, 2 and 255 included, reads "Ja", and only 0
    // reads "Nein". The number row checks that a value beyond 53 bits is printed exactly.
    void cellText() {
        QFETCH(InfoCell, cell);
        QFETCH(QString, text);
        QCOMPARE(cell.displayText(), text);
    }

    // Every row in order, with its label, the kind of its value and where the value comes from.
    void rows_data() {
        const DvSysConfStruct r = distinctRecord();
        using O = DvSysConfStruct::Offset;
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        // Each helper call adds one data row and advances index, so the call order below must
        // match the order of rows in the built table, 30 in all.
        int index = 0;
        auto text = [&index](const char *label, const QString &value) {
            QTest::newRow(label) << index++ << QString::fromUtf8(label) << int(InfoCell::Text)
                                 << value;
        };
        auto number = [&index](const char *label, int value) {
            QTest::newRow(label) << index++ << QString::fromUtf8(label) << int(InfoCell::Number)
                                 << QString::number(value);
        };
        // A flag row expects the raw byte at that offset of the distinct record, not its Ja/Nein
        // text. This is why rows() compares cell.value for non-text cells.
        auto flag = [&index, &r](const char *label, int offset) {
            QTest::newRow(label) << index++ << QString::fromUtf8(label) << int(InfoCell::YesNo)
                                 << QString::number(r.at(offset));
        };
        // This header row is itself a two-cell Text row and sits at index 0. That is why
        // fillItemModel with a header drops it.
        text("Einstellung", "Wert");
        text("Schlossbezeichnung", "Tresor Köln <Süd>");
        text("Software Version", "2.4.1");
        text("Denvaro", "TX42");
        number("RA-Vor Version", 31);
        number("Schlösser", 2);
        text("Display Text", "Filiale Nord 007");
        flag("Parallel Code", O::parallelCode);
        flag("4-Augen Öffnung", O::dualOpen);
        flag("4-Augen Konfiguration", O::dualConf);
        flag("Vorgegebene Reihenfolge der Schlösser", O::forcedSeq);
        flag("Automatische Verschließen", O::autoLock);
        flag("Schließen benötigt Code-Eingabe", O::codeLock);
        number("Zeitverzögerung Schloss 1", r.at(443));
        number("Zeitverzögerung Schloss 2", r.at(444));
        number("Zeitverzögerung Schloss 3", r.at(445));
        number("Freigabezeit Schloss 1", r.at(446));
        number("Freigabezeit Schloss 2", r.at(447));
        number("Freigabezeit Schloss 3", r.at(448));
        flag("Stiller Alarm", O::silentAlarm);
        number("Alarmverzögerung", r.at(449));
        flag("TwinAlarm", O::twinAlarm);
        flag("Scharfschaltungscode", O::BASarmCode);
        flag("Zwei Benutzergruppen", O::wtu);
        number("zweite Benutzergruppe ab", r.at(450));
        flag("Benutzer aus einer Gruppe", O::singleGroup);
        flag("Benutzer aus untersch. Gruppen", O::dualGroup);
        flag("Code Eingabe mit Pfeiltasten", O::codeMenu);
        flag("Keine Trivialcodes", O::trivialCheck);
        flag("Personalnummern", O::personnelNum);
    }
    void rows() {
        QFETCH(int, index);
        QFETCH(QString, label);
        QFETCH(int, type);
        QFETCH(QString, value);
        // The table is rebuilt for every data row, because QFETCH supplies one row's expectations
        // per run.
        const InfoTable table = buildSettingsTable(sampleStatus(), distinctRecord());
        QVERIFY(index < table.rows.size());
        const QList<InfoCell> &cells = table.rows.at(index);
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells.at(0).text, label);
        QCOMPARE(cells.at(0).type, int(InfoCell::Text));
        QCOMPARE(cells.at(0).align, int(InfoCell::AlignDefault));
        const InfoCell &cell = cells.at(1);
        QCOMPARE(cell.type, type);
        // Text cells are compared by their text, and Number and YesNo cells by their numeric
        // value. Text values keep the default alignment, while numeric ones are right-aligned.
        QCOMPARE(type == InfoCell::Text ? cell.text : QString::number(cell.value), value);
        QCOMPARE(cell.align,
                 type == InfoCell::Text ? int(InfoCell::AlignDefault) : int(InfoCell::AlignRight));
        for (const InfoCell &c : cells) {
            QCOMPARE(c.fontSize, 2);
            QCOMPARE(c.fontColour, QString());
        }
    }

    void tableLayout() {
        const InfoTable table = buildSettingsTable(sampleStatus(), distinctRecord());
        // 30 rows is the count of rows listed in rows_data. Together with the single TwinAlarm
        // row, it shows that no row is repeated or left out.
        QCOMPARE(table.rows.size(), 30);
        QVERIFY(table.headerRow);
        QVERIFY(table.alternateRows);
        QCOMPARE(table.backgroundColour, QStringLiteral("#ffffff"));
        QCOMPARE(table.borderWidth, 0);
        QCOMPARE(table.widthPercent, 0);
        // The arm-code flag is shown once only; no second "TwinAlarm" row follows it.
        int twinAlarmRows = 0;
        for (const QList<InfoCell> &row : table.rows)
            twinAlarmRows += row.first().text == QLatin1String("TwinAlarm") ? 1 : 0;
        QCOMPARE(twinAlarmRows, 1);
        const int armCode = rowOf(table, QStringLiteral("Scharfschaltungscode"));
        QCOMPARE(table.rows.at(armCode + 1).first().text, QStringLiteral("Zwei Benutzergruppen"));
    }

    void displayText_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QString>("shown");
        QTest::newRow("16 characters without NUL")
            << QByteArray("ABCDEFGHIJKLMNOP") << QStringLiteral("ABCDEFGHIJKLMNOP");
        QTest::newRow("NUL after 5")
            << QByteArray("Kasse\0Nord 12345", 16) << QStringLiteral("Kasse");
        QTest::newRow("empty record") << QByteArray(16, '\0') << QString();
        QTest::newRow("UTF-8 text") << QByteArray("Tür 1\0", 7) << QStringLiteral("Tür 1");
    }
    // The field is copied over a record filled with 'X'. If the read runs past the first NUL or
    // the 16 bytes, the X characters would appear in the shown text.
    void displayText() {
        QFETCH(QByteArray, field);
        QFETCH(QString, shown);
        DvSysConfStruct record;
        record.bytes.fill('X'); // the bytes after the field must not be shown
        std::copy(field.begin(), field.end(), record.bytes.begin() + DvSysConfStruct::systemLine);
        // Default status values suffice here, because only the display text row is read.
        const InfoTable table = buildSettingsTable(LwStatusValues{}, record);
        QCOMPARE(table.cellText(rowOf(table, QStringLiteral("Display Text")), 1), shown);
    }

    void flagsAndVariants_data() {
        QTest::addColumn<int>("flagByte");
        QTest::addColumn<int>("dvVersion");
        QTest::addColumn<QString>("flagText");
        QTest::addColumn<QString>("variant");
        QTest::newRow("flag 2, variant 3") << 2 << 3 << "Ja"
                                           << "TY41";
        QTest::newRow("flag 0, variant 0") << 0 << 0 << "Nein"
                                           << "unbekannt";
        QTest::newRow("flag 255, variant 5") << 255 << 5 << "Ja"
                                             << "unbekannt";
        QTest::newRow("flag 1, variant 1") << 1 << 1 << "Ja"
                                           << "TX41";
    }
    // dvVersion picks the Denvaro text: 1 gives TX41 and 3 gives TY41, while 0 and 5 give
    // "unbekannt". Only the silent alarm byte and one delay byte are set, so the other rows must
    // show their zero defaults.
    void flagsAndVariants() {
        QFETCH(int, flagByte);
        QFETCH(int, dvVersion);
        QFETCH(QString, flagText);
        QFETCH(QString, variant);
        DvSysConfStruct record;
        record.bytes[DvSysConfStruct::silentAlarm] = static_cast<uint8_t>(flagByte);
        record.bytes[DvSysConfStruct::openDelay + 2] = 200; // unsigned, not -56
        LwStatusValues status;
        status.dvVersion = dvVersion;
        const InfoTable table = buildSettingsTable(status, record);
        QCOMPARE(table.cellText(rowOf(table, QStringLiteral("Stiller Alarm")), 1), flagText);
        QCOMPARE(table.cellText(rowOf(table, QStringLiteral("Denvaro")), 1), variant);
        QCOMPARE(table.cellText(rowOf(table, QStringLiteral("Zeitverzögerung Schloss 3")), 1),
                 QStringLiteral("200"));
        // An empty record reads "Nein" and 0 everywhere else.
        QCOMPARE(table.cellText(rowOf(table, QStringLiteral("Parallel Code")), 1),
                 QStringLiteral("Nein"));
        QCOMPARE(table.cellText(rowOf(table, QStringLiteral("Alarmverzögerung")), 1),
                 QStringLiteral("0"));
    }

    void fillItemModel_data() {
        QTest::addColumn<bool>("useHeader");
        QTest::newRow("with header") << true;
        QTest::newRow("without header") << false;
    }
    // The hand-built table mixes every cell kind, an HTML cell and a row with a single cell, to
    // show which cells produce a model item.
    void fillItemModel() {
        QFETCH(bool, useHeader);
        InfoTable table;
        table.appendRow({InfoCell::textCell("Einstellung"), InfoCell::textCell("Wert")});
        table.appendRow({InfoCell::textCell("Schlösser"), InfoCell::numberCell(3)});
        table.appendRow({InfoCell::textCell("Stiller Alarm"), InfoCell::yesNoCell(2)});
        table.appendRow({InfoCell::htmlCell("<b>fett</b>"), InfoCell::yesNoCell(0)});
        table.appendRow({InfoCell::textCell("nur eine Zelle")});

        QStandardItemModel model;
        ::fillItemModel(&model, table, useHeader);

        // With a header, the first table row becomes the horizontal header labels and the model
        // rows shift up by one. For example, table row 1 lands in model row 0.
        const int first = useHeader ? 1 : 0;
        QCOMPARE(model.rowCount(), table.rows.size() - first);
        QCOMPARE(model.columnCount(), 2);
        if (useHeader) {
            QCOMPARE(model.horizontalHeaderItem(0)->text(), QStringLiteral("Einstellung"));
            QCOMPARE(model.horizontalHeaderItem(1)->text(), QStringLiteral("Wert"));
        } else {
            QVERIFY(model.horizontalHeaderItem(0) == nullptr);
            QVERIFY(model.horizontalHeaderItem(1) == nullptr);
        }
        auto text = [&](int sourceRow, int column) {
            QStandardItem *item = model.item(sourceRow - first, column);
            return item != nullptr ? item->text() : QStringLiteral("<none>");
        };
        if (!useHeader)
            QCOMPARE(text(0, 0), QStringLiteral("Einstellung"));
        QCOMPARE(text(1, 0), QStringLiteral("Schlösser"));
        QCOMPARE(text(1, 1), QStringLiteral("3"));
        QCOMPARE(text(2, 1), QStringLiteral("Ja"));
        QCOMPARE(text(3, 0), QStringLiteral("<none>")); // an HTML cell sets no item
        QCOMPARE(text(3, 1), QStringLiteral("Nein"));
        QCOMPARE(text(4, 0), QStringLiteral("nur eine Zelle"));
        QCOMPARE(text(4, 1), QStringLiteral("<none>"));
    }

    void fillItemModelWithTheSettingsTable() {
        const InfoTable table = buildSettingsTable(sampleStatus(), distinctRecord());
        // The model is sized to the row count minus the header beforehand. A row count of 29
        // afterwards shows that filling adds no rows beyond that, and that the last model row is
        // Personalnummern.
        QStandardItemModel model(table.rows.size() - 1, 2);
        ::fillItemModel(&model, table, true);
        QCOMPARE(model.rowCount(), 29);
        QCOMPARE(model.item(0, 0)->text(), QStringLiteral("Schlossbezeichnung"));
        QCOMPARE(model.item(0, 1)->text(), QStringLiteral("Tresor Köln <Süd>"));
        QCOMPARE(model.item(28, 0)->text(), QStringLiteral("Personalnummern"));
    }
};

// Runs with a core application only, since the tests build tables and an item model but no
// widgets.
QTEST_GUILESS_MAIN(TestSettingsTable)
#include "tst_settingstable.moc"
