#pragma once

#include <QByteArray>
#include <QString>

// The HTML pages of the stand-in's "/system/sql.jsp".
namespace StaffPage {

// The result page: the statement in the form, then the rows in the result text area
// (HTML-escaped, as a browser-facing page must).
QByteArray result(const QString &statement, const QString &insertLines, int rowCount);

// An error page with a message and no result text area.
QByteArray error(const QString &title, const QString &message);

} // namespace StaffPage
