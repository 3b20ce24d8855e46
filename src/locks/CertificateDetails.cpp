/*
 * Turns a TLS certificate into what a trust prompt needs: a SHA-256 pin as hex, the same digest
 * laid out for display, and an HTML question. The question names the host and port, the subject,
 * the issuer, the validity period and the fingerprint. The helpers collect name fields and format
 * dates. Every value taken from the certificate or the host is HTML-escaped before it enters the
 * markup.
 */
#include "CertificateDetails.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QStringList>

namespace {

// Reads the subject or issuer fields in a fixed order: common name, organisation, unit, locality,
// country. Each may hold several values. Empty values are dropped, and "(unbekannt)" is returned
// when nothing remains.
QString names(const QSslCertificate &certificate, bool subject) {
    QStringList parts;
    for (QSslCertificate::SubjectInfo field :
         {QSslCertificate::CommonName, QSslCertificate::Organization,
          QSslCertificate::OrganizationalUnitName, QSslCertificate::LocalityName,
          QSslCertificate::CountryName}) {
        const QStringList values =
            subject ? certificate.subjectInfo(field) : certificate.issuerInfo(field);
        for (const QString &v : values) {
            if (!v.isEmpty())
                parts.append(v);
        }
    }
    return parts.isEmpty() ? QCoreApplication::translate("CertificateDetails", "(unbekannt)")
                           : parts.join(QStringLiteral(", "));
}

// Shown in local time. An invalid date prints as "?".
QString dateText(const QDateTime &time) {
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))
                          : QStringLiteral("?");
}

} // namespace

QByteArray CertificateDetails::pin(const QSslCertificate &certificate) {
    // Lowercase hex of the 32-byte SHA-256 digest, 64 characters. These are the same bytes that
    // fingerprintHtml shows.
    return certificate.digest(QCryptographicHash::Sha256).toHex();
}

QString CertificateDetails::fingerprintHtml(const QSslCertificate &certificate) {
    const QByteArray digest = certificate.digest(QCryptographicHash::Sha256);
    QStringList lines;
    // Eight bytes per line: the 32-byte digest gives four lines, each of 8 uppercase hex pairs
    // joined by colons, 23 characters in all.
    for (qsizetype i = 0; i < digest.size(); i += 8)
        lines.append(QString::fromLatin1(digest.mid(i, 8).toHex(':').toUpper()));
    return lines.join(QStringLiteral("<br/>"));
}

QString CertificateDetails::trustQuestion(const QString &host, int port,
                                          const QSslCertificate &certificate) {
    QString text;
    text += QCoreApplication::translate(
                "CertificateDetails",
                "Das Zertifikat von <b>%1:%2</b> ist nicht vertrauenswürdig.<br/>")
                .arg(host.toHtmlEscaped(), QString::number(port));
    text += QCoreApplication::translate("CertificateDetails", "<br/>Inhaber: %1")
                .arg(names(certificate, true).toHtmlEscaped());
    text += QCoreApplication::translate("CertificateDetails", "<br/>Aussteller: %1")
                .arg(names(certificate, false).toHtmlEscaped());
    text += QCoreApplication::translate("CertificateDetails", "<br/>Gültig vom %1 bis %2")
                .arg(dateText(certificate.effectiveDate()), dateText(certificate.expiryDate()));
    // The fingerprint needs no escaping: it holds only hex digits, colons and the br tags it was
    // built with.
    text += QStringLiteral("<br/>SHA-256:<br/><tt>%1</tt>").arg(fingerprintHtml(certificate));
    text += QCoreApplication::translate(
        "CertificateDetails", "<br/><br/>Vertrauen Sie dem Zertifikat nur, wenn der Fingerabdruck "
                              "mit dem des Schlosses übereinstimmt. Soll dem Zertifikat "
                              "vertraut werden?");
    return text;
}
