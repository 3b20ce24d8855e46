/*
 * Polls the application's active modal widget every 20 ms on the GUI thread and answers it from
 * one-shot plans. A password form gets the planned texts and Ok, a file dialog gets the planned
 * path, and a Yes/No message box whose parent is a file dialog gets Yes. Plans are set by
 * planPassword() or planSaveFile() before the command that opens the dialog, each is cleared when
 * used, and dropPlans() reports one that no dialog took. Any other modal that stays the active one
 * for 150 looks is recorded by name and then rejected or closed.
 */
#include "SoakDialogs.h"

#include "ui/chPasswdForm.h"
#include "ui/lwMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Poll period; with unexpectedLooks it gives 150 × 20 ms = 3 s before an unplanned dialog is
// closed.
constexpr int lookMs = 20;
// An unplanned dialog is closed after this many looks (3 s).
constexpr int unexpectedLooks = 150;

} // namespace

SoakDialogs::SoakDialogs() {
    m_timer.setInterval(lookMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
    m_timer.start();
}

void SoakDialogs::planPassword(const QString &oldPassword, const QString &newPassword) {
    m_oldPassword = oldPassword;
    m_newPassword = newPassword;
}

void SoakDialogs::planSaveFile(const QString &path) {
    m_savePath = path;
}

bool SoakDialogs::dropPlans() {
    // Only the new password and the save path count as a pending plan: planPassword() sets both
    // texts together, and look() fills a form only when the new password is not empty.
    const bool left = !m_newPassword.isEmpty() || !m_savePath.isEmpty();
    m_oldPassword.clear();
    m_newPassword.clear();
    m_savePath.clear();
    return left;
}

void SoakDialogs::look() {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal) {
        // Forgetting the last seen widget makes a dialog that appears later start its 150-look
        // count from zero.
        m_seen = nullptr;
        return;
    }
    if (auto *form = qobject_cast<chPasswdForm *>(modal); form && !m_newPassword.isEmpty()) {
        const QStringList texts = {m_oldPassword, m_newPassword, m_newPassword};
        const char *fields[] = {"lineEditOldPassword", "lineEditNewPassword",
                                "lineEditNewPassword2"};
        for (int i = 0; i < 3; ++i) {
            if (auto *edit = form->findChild<QLineEdit *>(QString::fromLatin1(fields[i])))
                edit->setText(texts[i]);
        }
        // The plan is cleared before the click because accepting may open further modal dialogs
        // whose event loops run look() again, and the form must not be answered twice.
        m_oldPassword.clear();
        m_newPassword.clear();
        ++m_answered;
        auto *box = form->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        if (box && box->button(QDialogButtonBox::Ok))
            box->button(QDialogButtonBox::Ok)->click();
        else
            form->accept();
        return;
    }
    if (auto *dialog = qobject_cast<QFileDialog *>(modal); dialog && !m_savePath.isEmpty()) {
        const QString path = m_savePath;
        m_savePath.clear();
        ++m_answered;
        // Typed as a whole path into the name field, as a user may; the dialog's own checks run.
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        else
            dialog->selectFile(path);
        // accept() is protected in QFileDialog; called through QDialog it still reaches the
        // QFileDialog override, so the dialog's own checks run, such as the overwrite question
        // answered below.
        static_cast<QDialog *>(dialog)->accept();
        return;
    }
    if (auto *question = qobject_cast<QMessageBox *>(modal);
        question && question->button(QMessageBox::Yes) &&
        qobject_cast<QFileDialog *>(question->parentWidget())) {
        question->button(QMessageBox::Yes)->click(); // overwrite the export target
        return;
    }
    // A modal seen for the first time only starts the count; it is named and closed on the 150th
    // look at the same widget.
    if (modal != m_seen) {
        m_seen = modal;
        m_seenLooks = 0;
        return;
    }
    if (++m_seenLooks < unexpectedLooks)
        return;
    // The console's message box is named by its texts: its window title says nothing.
    const auto *box = qobject_cast<lwMessageBox *>(modal);
    m_unexpectedTitles << (box ? QStringLiteral("lwMessageBox \"%1\": %2")
                                     .arg(box->header(), box->message().simplified())
                               : QStringLiteral("%1 \"%2\"")
                                     .arg(QString::fromLatin1(modal->metaObject()->className()),
                                          modal->windowTitle()));
    m_seen = nullptr;
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}
