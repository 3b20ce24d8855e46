/*
 * Frameless message box with a header, a plain-text message, an icon, one of several button sets
 * and an optional progress bar. exec() returns 0 when the console is quitting. When tests have
 * queued answers with setNextAnswer, it takes the next one without showing anything and logs the
 * box for takeAnswered; otherwise it runs the dialog modally inside a Wait::NestedLoop. The queue
 * and the log are function-local statics shared by every box.
 */
#include "lwMessageBox.h"
#include "ui_lwMessageBox.h"

#include "util/Wait.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPushButton>

namespace {

// Answers queued by tests, and the boxes they answered. GUI thread only.
QList<int> &answerQueue() {
    static QList<int> queue;
    return queue;
}

QList<lwMessageBox::Answered> &answeredLog() {
    static QList<lwMessageBox::Answered> log;
    return log;
}

} // namespace

lwMessageBox::lwMessageBox(const QString &header, const QString &message, int icon, int buttons)
    : ui(new Ui::lwMessageBox), m_header(header), m_message(message), m_icon(icon),
      m_buttons(buttons) {
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    // Headers and messages carry names from locks and the staff directory: they are shown as
    // typed. Only a message the caller built as HTML is shown formatted (setRichTextMessage).
    ui->header->setTextFormat(Qt::PlainText);
    ui->header->setText(header);
    QFont headerFont = ui->header->font();
    headerFont.setPixelSize(20);
    headerFont.setWeight(QFont::Bold);
    ui->header->setFont(headerFont);

    ui->progressBar->setValue(0);
    ui->progressBar->hide();
    ui->message->setTextFormat(Qt::PlainText);
    ui->message->setText(message);

    const QList<QAbstractButton *> box = ui->buttonBox->buttons();
    QAbstractButton *acceptButton = ui->buttonBox->button(QDialogButtonBox::Ok);
    QAbstractButton *rejectButton = ui->buttonBox->button(QDialogButtonBox::Cancel);
    // The form must provide exactly one OK and one Cancel button; each button set relabels or
    // hides these two.
    Q_ASSERT(box.size() == 2 && acceptButton && rejectButton);
    switch (buttons) {
    case ButtonsOk:
        acceptButton->setText(tr("OK"));
        rejectButton->hide();
        break;
    case ButtonsOkCancel:
        acceptButton->setText(tr("OK"));
        rejectButton->setText(tr("Abbrechen"));
        break;
    case ButtonsCancel:
        // The single button accepts: pressing it gives result 1.
        acceptButton->setText(tr("Abbrechen"));
        rejectButton->hide();
        break;
    // With no buttons the user cannot answer the box, so callers show and hide it themselves.
    case ButtonsNone:
    case ButtonsProgress:
        acceptButton->hide();
        rejectButton->hide();
        break;
    case ButtonsYesNo:
        acceptButton->setText(tr("Ja"));
        rejectButton->setText(tr("Nein"));
        break;
    // An unknown button or icon value leaves the form's defaults in place.
    default:
        break;
    }

    const QPoint iconPos = ui->label->pos();
    switch (icon) {
    case IconError:
        ui->label->setPixmap(QPixmap(QStringLiteral(":/cross.png")));
        break;
    case IconQuestion:
        ui->label->setPixmap(QPixmap(QStringLiteral(":/question2.png")));
        ui->label->move(iconPos.x(), iconPos.x() + 3);
        break;
    case IconWorking:
        ui->label->setPixmap(QPixmap(QStringLiteral(":/settings.png")));
        break;
    case IconTime:
        ui->label->setPixmap(QPixmap(QStringLiteral(":/time.png")));
        ui->label->move(iconPos.x(), iconPos.x() + 10);
        break;
    default:
        break;
    }

    // The bar is widened to the frame's width less 18 pixels before it is shown.
    if (buttons == ButtonsProgress) {
        ui->progressBar->resize(ui->frame->width() - 18, ui->progressBar->height());
        ui->progressBar->show();
    }
}

lwMessageBox::~lwMessageBox() {
    delete ui;
}

void lwMessageBox::setRichTextMessage() {
    ui->message->setTextFormat(Qt::RichText);
}

void lwMessageBox::setProgress(int value) {
    ui->progressBar->setValue(value);
}

void lwMessageBox::growToFitMessage() {
    const int needed = ui->message->heightForWidth(ui->message->width());
    // The label reports the height it needs at its current width; if that is 40 pixels more, the
    // label, frame and dialog grow by 40 and the buttons and progress bar move down by 40. The box
    // never shrinks.
    const int extra = needed - ui->message->height();
    if (extra <= 0)
        return;
    ui->message->resize(ui->message->width(), needed);
    ui->buttonBox->move(ui->buttonBox->x(), ui->buttonBox->y() + extra);
    ui->progressBar->move(ui->progressBar->x(), ui->progressBar->y() + extra);
    ui->frame->resize(ui->frame->width(), ui->frame->height() + extra);
    resize(width(), height() + extra);
}

int lwMessageBox::exec() {
    if (Wait::quitting()) {
        // Nobody is there to answer any more: every question counts as declined.
        setResult(0);
        return 0;
    }
    if (answerQueue().isEmpty()) {
        // Whatever runs while the box is open comes in through its event loop.
        const Wait::NestedLoop nested;
        return QDialog::exec();
    }
    // Queued answers are used first in, first out; the box is logged with its header, message,
    // icon, buttons and the answer given, and that answer becomes its result.
    const int result = answerQueue().takeFirst();
    answeredLog().append({m_header, m_message, m_icon, m_buttons, result});
    setResult(result);
    return result;
}

void lwMessageBox::setNextAnswer(int result) {
    answerQueue().append(result);
}

int lwMessageBox::pendingAnswers() {
    return int(answerQueue().size());
}

QList<lwMessageBox::Answered> lwMessageBox::takeAnswered() {
    QList<Answered> log;
    // Swapping hands over the log and leaves it empty for the next test.
    log.swap(answeredLog());
    return log;
}

// Drops any queued answers not yet used, along with the log.
void lwMessageBox::clearAnswers() {
    answerQueue().clear();
    answeredLog().clear();
}

// A successful save gets the working icon and OK; a failed save gets an error box whose single
// button also returns 1.
void lwMessageBox::reportSaved(bool written) {
    lwMessageBox box(tr("Speichern"),
                     written ? tr("Die Datei wurde erfolgreich gespeichert")
                             : tr("Die Datei konnte leider nicht gespeichert werden"),
                     written ? IconWorking : IconError, written ? ButtonsOk : ButtonsCancel);
    box.exec();
}
