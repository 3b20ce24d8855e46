#pragma once

// Helpers that drive the real main window in tests: answering the start-up login, opening the
// window against stand-in lock boxes and reading its tree.

#include "ops/OperationRunner.h"
#include "ui/loginForm.h"
#include "ui/lwStudioMainForm.h"
#include "ui/lwTreeWidgetItem.h"
#include "util/Wait.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace GuiDriver {

// Waits, with the event loop turning, until no lock command of `runner` runs any more: the
// commands run off the GUI thread and show their outcome when they end. A quit ends the wait.
inline bool commandsDone(const OperationRunner &runner, int timeoutMs = 180000) {
    if (runner.running() == 0)
        return true;
    const Wait::Result waited =
        Wait::forSignal(&runner, &OperationRunner::idle, QDeadlineTimer(timeoutMs),
                        [&runner] { return runner.running() == 0; });
    return waited == Wait::Done || waited == Wait::Quitting;
}

// The same for the commands of the window `window` (a pointer or a smart pointer).
template <typename Window> bool commandsDone(const Window &window, int timeoutMs = 180000) {
    return commandsDone(*(&*window)->operations, timeoutMs);
}

// The tree row of lock system `record` in the open main window; null when no window shows it.
inline lwTreeWidgetItem *rowOf(const theLwConnection *record) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        if (auto *window = qobject_cast<lwStudioMainForm *>(widget)) {
            if (lwTreeWidgetItem *row = window->rows.rowOf(record))
                return row;
        }
    }
    return nullptr;
}

// Runs `act` on the next modal dialog of type T once it is open.
template <typename T> void whenModal(std::function<void(T *)> act) {
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

// Answers the next login dialog: fills in the user number and password and presses "Ok", or
// presses "Abbrechen" / Escape.
enum class LoginAnswer { Ok, Cancel, Escape };
inline void answerLogin(qint64 userNumber, const QString &password,
                        LoginAnswer answer = LoginAnswer::Ok) {
    whenModal<loginForm>([=](loginForm *form) {
        form->findChild<QLineEdit *>("lineEditUserId")->setText(QString::number(userNumber));
        form->findChild<QLineEdit *>("lineEditPassword")->setText(password);
        auto *box = form->findChild<QDialogButtonBox *>("buttonBox");
        switch (answer) {
        case LoginAnswer::Ok:
            QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
            break;
        case LoginAnswer::Cancel:
            QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            break;
        case LoginAnswer::Escape:
            QTest::keyClick(form, Qt::Key_Escape);
            break;
        }
    });
}

// Builds the main window as main() does, logging in with the given data.
inline std::unique_ptr<lwStudioMainForm> openWindow(qint64 userNumber, const QString &password,
                                                    bool show = true) {
    answerLogin(userNumber, password);
    auto window = std::make_unique<lwStudioMainForm>(qApp);
    if (show && !window->startupCancelled()) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
    }
    return window;
}

inline lwTreeWidgetItem *row(QTreeWidgetItem *item) {
    return static_cast<lwTreeWidgetItem *>(item);
}

// A named widget of the window; a missing one ends the suite at once.
template <typename T> T *part(QObject *window, const char *name) {
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s in the window", name);
    return found;
}

// Row of the tree (below `under`, at any depth) showing `text`, or null.
// Makes `item` the one selected row of the window's tree, as a click would.
inline void selectRow(QObject *window, QTreeWidgetItem *item) {
    QVERIFY(item);
    QTreeWidget *tree = part<QTreeWidget>(window, "mainTree");
    tree->clearSelection();
    tree->setCurrentItem(item);
    QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem *>{item});
}

inline lwTreeWidgetItem *findRow(QTreeWidgetItem *under, const QString &text) {
    for (int i = 0; i < under->childCount(); ++i) {
        if (under->child(i)->text(0) == text)
            return row(under->child(i));
        if (lwTreeWidgetItem *found = findRow(under->child(i), text))
            return found;
    }
    return nullptr;
}

inline QStringList childTexts(const QTreeWidgetItem *item) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// The "Benutzer" group of a lock system row, or null.
inline QTreeWidgetItem *userGroup(const QTreeWidgetItem *lockRow) {
    for (int i = 0; i < lockRow->childCount(); ++i) {
        if (lockRow->child(i)->text(0) == QStringLiteral("Benutzer"))
            return lockRow->child(i);
    }
    return nullptr;
}

// True once a lock system row shows its poll result (online with the status row, or offline).
inline bool polled(const lwTreeWidgetItem *lockRow) {
    return lockRow->childCount() > 0 && !lockRow->isDisabled();
}

// True once a lock system row is enabled, shows "Online" and its "Benutzer" group holds
// `users` rows: the poll's result is in the tree.
inline bool rowFilled(const lwTreeWidgetItem *lockRow, int users) {
    if (!lockRow || lockRow->isDisabled() || lockRow->childCount() < 2)
        return false;
    if (!lockRow->child(0)->text(0).startsWith(QLatin1String("Online")))
        return false;
    const QTreeWidgetItem *group = userGroup(lockRow);
    return group && group->childCount() == users;
}

// The text a label shows: its text as it is, or for a text it renders as rich text (Qt's rule
// for QLabel) what that markup displays.
inline QString shownText(const QLabel *label) {
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

} // namespace GuiDriver
