/*
 * Opens the boxes from firstBox_ to firstBox_ + boxCount_ - 1 and gives each one a plain listener,
 * a TLS listener or both. start() builds each box from its derived settings and fault plan, starts
 * its listeners, writes a one-line description and stores the box in boxes_ in index order. Each
 * listener's socketAccepted signal goes to accept(), which hands the socket and the matching box
 * to a new HttpConnection.
 */
#include "LockboxShard.h"

#include "BoxListener.h"
#include "HttpConnection.h"
#include "LockboxBox.h"

LockboxShard::LockboxShard(const SimOptions &options, const QSslConfiguration &tls, int firstBox,
                           int boxCount)
    : options_(options), tls_(tls), firstBox_(firstBox), boxCount_(boxCount) {}

LockboxShard::~LockboxShard() = default;

bool LockboxShard::start(QString *error) {
    const QString host = options_.listen.toString();
    for (int i = firstBox_; i < firstBox_ + boxCount_; ++i) {
        auto box = std::make_unique<LockboxBox>(options_.boxSettings(i));
        box->setFault(options_.fault);
        // If a later box fails, the boxes and listeners already built stay in place, and
        // description_ holds only their lines.
        if (!box->open(error)) {
            *error = QStringLiteral("box %1: %2").arg(i).arg(*error);
            return false;
        }
        QString line = QStringLiteral("box %1").arg(i);
        // Plain HTTP comes before TLS, so each description line lists http before https.
        for (const bool tls : {false, true}) {
            if (tls ? !options_.tls : !options_.http)
                continue;
            const int port = SimOptions::portFor(tls ? options_.tlsPorts : options_.ports, i);
            // With a single base port, box i listens on base + i, so base 65535 for box 1 gives
            // 65536; this check catches that before the quint16 cast.
            if (port < 0 || port > 65535) {
                *error = QStringLiteral("box %1: port %2 out of range").arg(i).arg(port);
                return false;
            }
            auto *listener = new BoxListener(i, tls, tls_, this);
            connect(listener, &BoxListener::socketAccepted, this, &LockboxShard::accept);
            if (!listener->listen(options_.listen, static_cast<quint16>(port))) {
                *error = QStringLiteral("box %1: cannot listen on %2:%3: %4")
                             .arg(i)
                             .arg(host)
                             .arg(port)
                             .arg(listener->errorString());
                return false;
            }
            line += QStringLiteral(" %1=%2:%3")
                        .arg(tls ? QStringLiteral("https") : QStringLiteral("http"), host)
                        .arg(listener->serverPort());
        }
        line += QStringLiteral(" db=%1").arg(box->settings().dbPath);
        description_.append(line);
        boxes_.push_back(std::move(box));
    }
    return true;
}

void LockboxShard::accept(QTcpSocket *socket, int boxIndex) {
    // The slot is boxIndex - firstBox_: with firstBox_ 4, box 6 is boxes_[2]. This holds because
    // start() pushes the boxes in index order.
    new HttpConnection(socket, boxes_[static_cast<size_t>(boxIndex - firstBox_)].get(), this);
}
