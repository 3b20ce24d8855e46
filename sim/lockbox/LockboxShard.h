#pragma once

#include "SimOptions.h"

#include <QObject>
#include <QSslConfiguration>
#include <QStringList>

#include <memory>
#include <vector>

class BoxListener;
class LockboxBox;
class QTcpSocket;

// A share of the boxes of one lockbox-sim process, each on its own plain and/or TLS port, served
// by the event loop of the thread the shard lives on.
class LockboxShard : public QObject {
    Q_OBJECT
public:
    // Boxes firstBox … firstBox + boxCount - 1 of `options`.
    LockboxShard(const SimOptions &options, const QSslConfiguration &tls, int firstBox,
                 int boxCount);
    ~LockboxShard() override;

    // Opens the boxes' databases and starts listening; call it on the shard's thread. Returns
    // false with a message.
    bool start(QString *error);
    // One line per box, in box order, once start() has succeeded: "box I http=ADDR:PORT
    // https=ADDR:PORT db=FILE".
    QStringList description() const { return description_; }

private:
    void accept(QTcpSocket *socket, int boxIndex);

    SimOptions options_;
    QSslConfiguration tls_;
    int firstBox_;
    int boxCount_;
    std::vector<std::unique_ptr<LockboxBox>> boxes_;
    QStringList description_;
};
