#pragma once

#include <QObject>

class QMenuBar;
class QWidget;

// "Sprache / Language" at the right end of the window's menu bar: a menu with one entry per
// language, each named in its own language, the one in use checked. A choice is stored in the
// settings and takes effect at the next start; the console says so.
class LanguageMenu : public QObject {
    Q_OBJECT
public:
    LanguageMenu(QMenuBar *menuBar, QWidget *window);

    // Stores `language` ("de" or "en") and tells the user it applies at the next start.
    static void choose(const QString &language);
};
