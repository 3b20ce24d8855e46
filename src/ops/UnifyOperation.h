#pragma once

#include "LockOperation.h"

#include <QList>

// "Änderungen übernehmen": the controllers take over the changes of their member databases
// (controller command 2), then each system reads its members anew. On one system the command
// waits for its answer; across the fleet every command is sent first and the answers are
// awaited together, at most unifyAllLimitSeconds.
class UnifyOperation : public LockOperation {
    Q_OBJECT
public:
    // On the one system `record`.
    explicit UnifyOperation(theLwConnection *record);
    // On every system of `systems` that is online and not in use when its turn comes.
    explicit UnifyOperation(const QList<theLwConnection *> &systems);

    // Controller command: take over the changes of the member database.
    static constexpr int takeOverChanges = 2;
    // How long the command on one system waits for a poll reading it.
    static constexpr int unifySlotSeconds = 60;
    // Overall limit across the fleet, in seconds.
    static constexpr int unifyAllLimitSeconds = 300;

protected:
    void run() override;

private:
    void unifyOne();
    void unifyAll();
    // Reads the members anew and lets the next poll rebuild the rows.
    static void rereadMembers(theLwConnection *record);
    // Records and reports the answer (or none) to the command sent to `record`.
    void finishSent(theLwConnection *record, bool ended, bool answered, int rc);

    QList<theLwConnection *> m_systems;
    bool m_all;
};
