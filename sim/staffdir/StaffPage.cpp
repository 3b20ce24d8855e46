/*
 * Builds the two UTF-8 HTML pages of the SQL endpoint: the query form with its result text area,
 * and a titled error page. Both share the head built by pageHead, and every text inserted into
 * them is HTML-escaped.
 */
#include "StaffPage.h"

namespace StaffPage {

namespace {

// The title is escaped here, so callers pass plain text.
QString pageHead(const QString &title) {
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
           title.toHtmlEscaped() + QStringLiteral("</title>\n</head>\n<body>\n");
}

} // namespace

QByteArray result(const QString &statement, const QString &insertLines, int rowCount) {
    QString page = pageHead(QStringLiteral("SQL"));
    // The statement goes back into the input's value attribute escaped, so quotes in it cannot end
    // the attribute.
    page +=
        QStringLiteral("<h1>SQL-Abfrage</h1>\n<form action=\"/system/sql.jsp\" method=\"get\">\n"
                       "<input type=\"text\" name=\"sqlTxt\" size=\"100\" value=\"") +
        statement.toHtmlEscaped() +
        QStringLiteral("\">\n<input type=\"submit\" value=\"Ausführen\">\n</form>\n<p>") +
        QString::number(rowCount) + QStringLiteral(" Zeilen</p>\n");
    // Escaping the lines keeps sample text such as "<Tresor> & Kasse" literal inside the text
    // area.
    page += QStringLiteral("<TEXTAREA cols=\"100\" rows=\"10\">") + insertLines.toHtmlEscaped() +
            QStringLiteral("</TEXTAREA>\n</body>\n</html>\n");
    return page.toUtf8();
}

QByteArray error(const QString &title, const QString &message) {
    QString page = pageHead(title);
    // The same escaped title appears both as the document title and as the heading.
    page += QStringLiteral("<h1>") + title.toHtmlEscaped() + QStringLiteral("</h1>\n<p>") +
            message.toHtmlEscaped() + QStringLiteral("</p>\n</body>\n</html>\n");
    return page.toUtf8();
}

} // namespace StaffPage
