/*
 * Builds the login link for a lock system's web page from host, session, path and the SSL flag,
 * and hands it to the desktop's browser. openSelected reads these values from the selected
 * connection's status; without a selection nothing opens.
 */
#include "BrowserLinks.h"

#include "api/LwLockStatus.h"
#include "locks/LockwardenConnection.h"
#include "locks/theLwConnection.h"

#include <QDesktopServices>

void BrowserLinks::openSelected(const theLwConnection *selected, const char *path) {
    if (!selected)
        return;
    const LwStatusValues status = selected->connection->status()->values();
    openInBrowser(status.login.host, status.session, QString::fromLatin1(path), status.onlySsl);
}

QUrl BrowserLinks::url(const QString &host, const QString &session, const QString &path,
                       bool onlySsl) {
    if (session.length() <= minSessionLength)
        return QUrl(QStringLiteral("http://%1/").arg(host));
    const QString scheme = onlySsl ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(QStringLiteral("%1://%2/login/apiLgIn.html?session=%3&redirect=%4")
                    .arg(scheme, host, session, path));
}

void BrowserLinks::openInBrowser(const QString &host, const QString &session, const QString &path,
                                 bool onlySsl) {
    QDesktopServices::openUrl(url(host, session, path, onlySsl));
}
