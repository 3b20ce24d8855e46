/*
 * Creates the application and main window, then runs the event loop unless start-up was cancelled.
 */
#include "ui/lwStudioMainForm.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    lwStudioMainForm window(&app);
    if (window.startupCancelled())
        return 0;
    window.show();
    return app.exec();
}
