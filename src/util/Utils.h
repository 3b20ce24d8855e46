#pragma once

#include <QString>
#include <QStringList>

class QCollator;

// Small helpers shared by every subsystem.
class Utils {
public:
    virtual ~Utils() = default;

    // Blocks the calling thread for `ms` milliseconds: a timed wait on a private condition
    // variable. Used by waiting loops that must not spin.
    static void sleep(int ms);
    // The program's arguments as a list, the program's name first (local 8-bit decoding).
    static QStringList arguments(int argc, char *argv[]);

    // Time base of every protocol limit and watchdog (1.0 = real time). Only tests change it,
    // so that limits of 20 to 300 seconds and the 60-second watchdog run in fractions of that.
    static void setTimeScale(double scale);
    static double timeScale();
    // `ms` milliseconds of protocol time in real milliseconds (at least 1 for ms > 0).
    static int scaledMs(qint64 ms);

    // How a person is shown in the tree: "Last, First (persNumber)", or "Last (persNumber)"
    // without a first name. A "%1" inside a name stays text.
    static QString personText(const QString &lastName, const QString &firstName, qint64 persNumber);

    // Name of the controller variant for a status block's dvVersion.
    static QString controllerVariantName(int code);

    // The order of names in the tree: German rules ("Bäcker" before "Brückner", "Özdemir"
    // before "Zeta"), whatever the machine's own locale is.
    static QCollator nameCollator();
};
