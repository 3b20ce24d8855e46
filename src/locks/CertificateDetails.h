#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QString>

// What the administrator is shown before trusting a lock box's certificate: subject, issuer,
// validity and SHA-256 fingerprint, every text taken from the certificate HTML-escaped.
class CertificateDetails {
public:
    virtual ~CertificateDetails() = default;

    // Lower-case hex of the SHA-256 digest of the DER form: the value kept as the pin.
    static QByteArray pin(const QSslCertificate &certificate);
    // "AB:CD:…" in groups of eight bytes per line, joined with <br/>.
    static QString fingerprintHtml(const QSslCertificate &certificate);
    // The question text for the trust dialog (HTML).
    static QString trustQuestion(const QString &host, int port, const QSslCertificate &certificate);
};
