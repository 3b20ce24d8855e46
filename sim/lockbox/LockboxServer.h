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

// All boxes of one lockbox-sim process, each on its own plain and/or TLS port, served from one
// thread by the event loop.
class LockboxServer : public QObject {
    Q_OBJECT
public:
    explicit LockboxServer(const SimOptions &options, QObject *parent = nullptr);
    ~LockboxServer() override;

    // Opens every box's database and starts listening. Returns false with a message.
    bool start(QString *error);
    // One line per box: "box I http=ADDR:PORT https=ADDR:PORT db=FILE".
    QStringList describe() const;

private:
    void accept(QTcpSocket *socket, int boxIndex);
    bool loadTls(QString *error);

    SimOptions options_;
    std::vector<std::unique_ptr<LockboxBox>> boxes_;
    std::vector<BoxListener *> http_;
    std::vector<BoxListener *> https_;
    QSslConfiguration tls_;
};
