#pragma once

#include <QCoreApplication>
#include <QString>

// One cell of an InfoTable. Its kind decides which field holds the content: text for text and
// HTML cells, value for number and yes/no cells.
struct InfoCell {
    enum Type : int { Text = 0, Number = 1, Html = 2, YesNo = 3 };
    enum Align : int { AlignDefault = 0, AlignCenter = 1, AlignRight = 2 };

    QString text;
    QString fontColour; // HTML font colour name; empty for the default (black)
    qint64 value = 0;   // 64 bits: personnel numbers go beyond 2^31
    int type = Text;
    int align = AlignDefault;
    int fontSize = 2; // HTML font size, 1-7 scale

    static InfoCell textCell(const QString &text, int align = AlignDefault) {
        InfoCell cell;
        cell.text = text;
        cell.align = align;
        return cell;
    }
    static InfoCell numberCell(qint64 value, int align = AlignRight) {
        InfoCell cell;
        cell.value = value;
        cell.type = Number;
        cell.align = align;
        return cell;
    }
    static InfoCell yesNoCell(int value, int align = AlignRight) {
        InfoCell cell;
        cell.value = value;
        cell.type = YesNo;
        cell.align = align;
        return cell;
    }
    static InfoCell htmlCell(const QString &html, int align = AlignDefault) {
        InfoCell cell;
        cell.text = html;
        cell.type = Html;
        cell.align = align;
        return cell;
    }

    // The cell as plain text: the text itself, the number in decimal, or "Ja"/"Nein".
    QString displayText() const {
        switch (type) {
        case Number:
            return QString::number(value);
        case YesNo:
            return value != 0 ? QCoreApplication::translate("InfoCell", "Ja")
                              : QCoreApplication::translate("InfoCell", "Nein");
        default:
            return text;
        }
    }
};
