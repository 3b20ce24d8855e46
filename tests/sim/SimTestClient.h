#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QSslError>
#include <QString>
#include <QStringList>

// One reply of the stand-in as the tests look at it.
struct SimAnswer {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool wellFormed = false;       // the body is well-formed XML
    QString root;                  // name of the root element
    QMap<QString, QString> values; // text of each child element of the root

    QString value(const QString &name) const { return values.value(name); }
    bool has(const QString &name) const { return values.contains(name); }
    QByteArray header(const QByteArray &name) const;
};

// A plain client of the stand-in box over loopback HTTP or HTTPS, built on
// QNetworkAccessManager. Query values are percent-encoded completely (a "+" travels as
// "%2B"). Over HTTPS only the one expected self-signed test certificate is accepted.
class SimTestClient {
public:
    // certificate: "" or "2", the pair the stand-in is expected to present over HTTPS.
    SimTestClient(bool tls, quint16 port, const QString &certificate = QString());

    using Items = QList<QPair<QString, QString>>;

    // GET /lockwarden2.api with "session" first and then items; without items the request has
    // no query at all (the hardware-code request).
    SimAnswer api(const Items &items);
    // GET of a path with an already encoded query, as sent.
    SimAnswer get(const QByteArray &pathAndQuery, bool followRedirects = false);
    SimAnswer post(const QByteArray &path, const QByteArray &form);

    // Logs in and keeps the session; returns the rc (-1 without a valid rc).
    int login(qint64 userNumber, const QString &password);
    QString session;

    // Runs a SELECT with dbcmd 1 and fetches every page with dbcmd 2. pages counts the GETROWS
    // replies; returns false when a reply is not as expected.
    bool select(const QString &sql, QList<QStringList> *rows, int *pages = nullptr);
    // A change statement (dbcmd 3); returns the rc or -1.
    int change(const QString &sql, int rightsChanged = 0);

    static QByteArray encode(const QString &value);
    // Rows of a "data" fragment: one list of column texts per row element.
    static QList<QStringList> parseRows(const QString &fragment, bool *ok);

    QNetworkAccessManager &manager() { return manager_; }

private:
    SimAnswer run(QNetworkReply *reply);
    QByteArray baseUrl() const;

    bool tls_;
    quint16 port_;
    QList<QSslError> expectedErrors_;
    QNetworkAccessManager manager_;
};
