/*
 * Builds a tool button in the menu bar's top-right corner whose popup holds one checkable entry
 * per language, made exclusive by an action group. Choosing an entry stores its code in the
 * settings and shows a message that the change applies at the next start. The menu belongs to the
 * button and the group to the menu, while this object is parented to the window.
 */
#include "LanguageMenu.h"

#include "lwMessageBox.h"
#include "settings/Configurations.h"
#include "settings/Language.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

LanguageMenu::LanguageMenu(QMenuBar *menuBar, QWidget *window) : QObject(window) {
    // Named in both languages, so that it is found whichever one is shown. It sits in the menu
    // bar's corner, beside the menus of the window.
    auto *button = new QToolButton(menuBar);
    button->setObjectName(QStringLiteral("toolButtonSprache"));
    button->setText(QStringLiteral("Sprache / Language"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    button->setMenu(menu);
    menuBar->setCornerWidget(button, Qt::TopRightCorner);
    // Makes the entries exclusive: checking one unchecks the other.
    auto *group = new QActionGroup(menu);
    const struct {
        const char *code;
        const char *name;
        const char *objectName;
    } languages[] = {
        {Language::german, "Deutsch", "actionSpracheDeutsch"},
        {Language::english, "English", "actionSpracheEnglish"},
    };
    for (const auto &language : languages) {
        QAction *action = menu->addAction(QString::fromUtf8(language.name));
        action->setObjectName(QString::fromLatin1(language.objectName));
        action->setCheckable(true);
        // The check mark follows the language in use at start.
        action->setChecked(Language::current() == QLatin1String(language.code));
        group->addAction(action);
        const QString code = QString::fromLatin1(language.code);
        // The code is captured by value; choose is static, so the lambda needs no object.
        connect(action, &QAction::triggered, this, [code] { choose(code); });
    }
}

void LanguageMenu::choose(const QString &language) {
    Configurations::instance().setLanguage(language);
    lwMessageBox box(tr("Sprache"),
                     tr("Die Sprache wird beim nächsten Start der Konsole gewechselt."),
                     lwMessageBox::IconAlert, lwMessageBox::ButtonsOk);
    box.exec();
}
