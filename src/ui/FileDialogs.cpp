/*
 * Routes file dialogs and question boxes through process-wide queues of canned answers. When the
 * matching queue holds an answer, it is taken first-in-first-out and the dialog's texts are
 * appended to the asked log; otherwise the native Qt dialog runs. File names and question answers
 * queue separately, so a queued file name never answers a question. takeAsked drains the log and
 * clearAnswers resets all three lists.
 */
#include "FileDialogs.h"

#include <QFileDialog>

namespace {

// Queued answers and the dialogs they answered. GUI thread only.
struct Seam {
    QList<QString> fileNames;
    QList<QMessageBox::StandardButton> answers;
    QList<FileDialogs::Asked> asked;
};

Seam &seam() {
    static Seam s;
    return s;
}

QString fileName(FileDialogs::Asked::Kind kind, QWidget *parent, const QString &caption,
                 const QString &directory, const QString &filter) {
    Seam &s = seam();
    if (!s.fileNames.isEmpty()) {
        // For file dialogs the start directory goes in text and buttons stays 0, as Asked's fields
        // describe.
        s.asked.append({kind, caption, directory, filter, 0});
        // A queued empty name reaches the caller exactly like a cancelled dialog.
        return s.fileNames.takeFirst();
    }
    if (kind == FileDialogs::Asked::Save)
        return QFileDialog::getSaveFileName(parent, caption, directory, filter);
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

} // namespace

QString FileDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                  const QString &filter) {
    return fileName(Asked::Save, parent, caption, directory, filter);
}

QString FileDialogs::openFileName(QWidget *parent, const QString &caption, const QString &directory,
                                  const QString &filter) {
    return fileName(Asked::Open, parent, caption, directory, filter);
}

QMessageBox::StandardButton FileDialogs::question(QWidget *parent, const QString &title,
                                                  const QString &text,
                                                  QMessageBox::StandardButtons buttons) {
    Seam &s = seam();
    if (!s.answers.isEmpty()) {
        // The filter field is left empty for questions; buttons keeps the flags as an int.
        s.asked.append({Asked::Question, title, text, QString(), int(buttons.toInt())});
        return s.answers.takeFirst();
    }
    return QMessageBox::question(parent, title, text, buttons);
}

void FileDialogs::setNextFileName(const QString &fileName) {
    seam().fileNames.append(fileName);
}

void FileDialogs::setNextAnswer(QMessageBox::StandardButton button) {
    seam().answers.append(button);
}

int FileDialogs::pendingAnswers() {
    // Counts both queues together, so a test notices unused answers of either kind.
    return int(seam().fileNames.size() + seam().answers.size());
}

QList<FileDialogs::Asked> FileDialogs::takeAsked() {
    QList<Asked> asked;
    // Swapping leaves the log empty for the next dialogs.
    asked.swap(seam().asked);
    return asked;
}

void FileDialogs::clearAnswers() {
    seam() = Seam();
}
