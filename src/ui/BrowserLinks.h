#pragma once

#include <QString>
#include <QUrl>

struct theLwConnection;

// Opens the selected lock system's web pages in the desktop's browser, logged in with the
// console's session when there is one. The URL carries the session: it is never logged.
class BrowserLinks {
public:
    static constexpr const char *startPage = "/";
    static constexpr const char *configurationPage = "/configuration/locks.html";
    static constexpr const char *membersPage = "/configuration/maindata.html";
    static constexpr const char *calendarPage = "/configuration/permission.html";
    static constexpr const char *logPage = "/system/logs.html";

    // Opens `path` of the selected lock system; does nothing without a selection.
    static void openSelected(const theLwConnection *selected, const char *path);

    // The box's login link with the session and the page to go to; the plain start page when
    // there is no session (18 characters or fewer).
    static QUrl url(const QString &host, const QString &session, const QString &path, bool onlySsl);
    // Hands the URL to the desktop's browser; returns at once.
    static void openInBrowser(const QString &host, const QString &session, const QString &path,
                              bool onlySsl);

    // A session longer than this is one the box handed out at login.
    static constexpr int minSessionLength = 18;
};
