#include "LockboxServer.h"

#include "BoxListener.h"
#include "HttpConnection.h"
#include "LockboxBox.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

LockboxServer::LockboxServer(const SimOptions &options, QObject *parent)
    : QObject(parent), options_(options) {}

LockboxServer::~LockboxServer() = default;

bool LockboxServer::loadTls(QString *error) {
    const QList<QSslCertificate> chain = QSslCertificate::fromPath(options_.certFile);
    if (chain.isEmpty()) {
        *error = QStringLiteral("no certificate in %1").arg(options_.certFile);
        return false;
    }
    QFile keyFile(options_.keyFile);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read key %1").arg(options_.keyFile);
        return false;
    }
    const QByteArray pem = keyFile.readAll();
    QSslKey key(pem, QSsl::Rsa);
    if (key.isNull())
        key = QSslKey(pem, QSsl::Ec);
    if (key.isNull()) {
        *error = QStringLiteral("no usable private key in %1").arg(options_.keyFile);
        return false;
    }
    tls_ = QSslConfiguration::defaultConfiguration();
    tls_.setLocalCertificateChain(chain);
    tls_.setPrivateKey(key);
    tls_.setPeerVerifyMode(QSslSocket::VerifyNone); // clients present no certificate
    return true;
}

bool LockboxServer::start(QString *error) {
    if (options_.tls && !loadTls(error))
        return false;
    for (int i = 0; i < options_.boxes; ++i) {
        auto box = std::make_unique<LockboxBox>(options_.boxSettings(i));
        box->setFault(options_.fault);
        if (!box->open(error)) {
            *error = QStringLiteral("box %1: %2").arg(i).arg(*error);
            return false;
        }
        boxes_.push_back(std::move(box));

        for (const bool tls : {false, true}) {
            if (tls ? !options_.tls : !options_.http)
                continue;
            const int port = SimOptions::portFor(tls ? options_.tlsPorts : options_.ports, i);
            if (port < 0 || port > 65535) {
                *error = QStringLiteral("box %1: port %2 out of range").arg(i).arg(port);
                return false;
            }
            auto *listener = new BoxListener(i, tls, tls_, this);
            connect(listener, &BoxListener::socketAccepted, this, &LockboxServer::accept);
            if (!listener->listen(options_.listen, static_cast<quint16>(port))) {
                *error = QStringLiteral("box %1: cannot listen on %2:%3: %4")
                             .arg(i)
                             .arg(options_.listen.toString())
                             .arg(port)
                             .arg(listener->errorString());
                return false;
            }
            (tls ? https_ : http_).push_back(listener);
        }
    }
    return true;
}

void LockboxServer::accept(QTcpSocket *socket, int boxIndex) {
    new HttpConnection(socket, boxes_[static_cast<size_t>(boxIndex)].get(), this);
}

QStringList LockboxServer::describe() const {
    QStringList lines;
    const QString host = options_.listen.toString();
    for (size_t i = 0; i < boxes_.size(); ++i) {
        QString line = QStringLiteral("box %1").arg(i);
        if (options_.http)
            line += QStringLiteral(" http=%1:%2").arg(host).arg(http_[i]->serverPort());
        if (options_.tls)
            line += QStringLiteral(" https=%1:%2").arg(host).arg(https_[i]->serverPort());
        line += QStringLiteral(" db=%1").arg(boxes_[i]->settings().dbPath);
        lines.append(line);
    }
    return lines;
}
