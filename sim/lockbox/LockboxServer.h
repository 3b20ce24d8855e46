#pragma once

#include "SimOptions.h"

#include <QSslConfiguration>
#include <QStringList>

#include <memory>
#include <vector>

class LockboxShard;
class QThread;

// All boxes of one lockbox-sim process. Fewer than 2 × boxesPerShard boxes are served by the main
// thread's event loop; more are split into shards of about boxesPerShard, each on a thread of its
// own, so that a turn of a loop polls a few hundred sockets, not thousands. Polling 4,000 sockets
// per turn took a third of the stand-in's time when few requests were in flight (real boxes
// answer each on their own).
class LockboxServer {
public:
    explicit LockboxServer(const SimOptions &options);
    ~LockboxServer();
    LockboxServer(const LockboxServer &) = delete;
    LockboxServer &operator=(const LockboxServer &) = delete;

    static constexpr int boxesPerShard = 250;
    static constexpr int maxShards = 8;

    // Opens every box's database and starts listening. Returns false with a message.
    bool start(QString *error);
    // One line per box: "box I http=ADDR:PORT https=ADDR:PORT db=FILE".
    QStringList describe() const;

private:
    bool loadTls(QString *error);
    bool startShards(QString *error);

    SimOptions options_;
    QSslConfiguration tls_;
    // Each shard lives on the thread of the same index, or on the main thread when there is one
    // shard; it is deleted on its thread.
    std::vector<LockboxShard *> shards_;
    std::vector<std::unique_ptr<QThread>> threads_;
};
