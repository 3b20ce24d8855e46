#pragma once

#include "BoxSettings.h"
#include "HttpResponse.h"

#include <QByteArray>
#include <QString>

class SessionTable;
class SimDatabase;
struct HttpRequest;

// The box's own web pages: start page, login link with session and redirect, and the
// configuration, user, week-program and log pages, filled from the box's database and record.
class WebPages {
public:
    static constexpr const char *CookieName = "LWSESSION";

    WebPages(const BoxSettings &settings, SimDatabase &db, SessionTable &sessions,
             const QByteArray &record);

    HttpResponse render(const HttpRequest &request);

private:
    HttpResponse loginLink(const HttpRequest &request);
    HttpResponse loginForm(const HttpRequest &request);
    QString startPage(bool loggedIn);
    QString locksPage();
    QString membersPage();
    QString permissionPage();
    QString logsPage();
    QString loginPage(const QString &message) const;
    static QString loginFormHtml();
    QString frame(const QString &title, const QString &body) const;
    QString cookieSession(const HttpRequest &request) const;
    HttpResponse loggedInRedirect(const QString &session, const QByteArray &target) const;

    const BoxSettings &settings_;
    SimDatabase &db_;
    SessionTable &sessions_;
    const QByteArray &record_;
};
