/*
 * Reads the first two dot-separated parts as decimal integers and accepts 2.2 or later; further
 * parts are ignored, so "2.2.7" passes.
 */
#include "LwApiVersion.h"

#include <QStringList>

bool LwApiVersion::accepted(const QString &version) {
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() < 2) {
        return false;
    }
    bool majorOk = false;
    bool minorOk = false;
    const int major = parts.at(0).toInt(&majorOk, 10);
    const int minor = parts.at(1).toInt(&minorOk, 10);
    if (!majorOk || !minorOk) {
        return false;
    }
    return major > 2 || (major == 2 && minor >= 2);
}
