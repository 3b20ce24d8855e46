#pragma once

class LockFleet;
class QWidget;
struct theLwConnection;

// The standard rights template, and the commands that make the lock systems' controllers
// take over changes of their member databases or log a lock system in again.
class StdRightsCommands {
public:
    // Opens the template dialog.
    static void editTemplate(QWidget *parent);
    // Controller command 2 on the lock system `selected`, then its members are read anew.
    static void unifySelected(theLwConnection *selected);
    // Controller command 2 on every online lock system at once; waits for all of them (at
    // most 300 s) with the event loop turning. Its tool button `trigger` is disabled meanwhile.
    static void unifyAll(LockFleet &fleet, QWidget *trigger);
    // Logs the lock system `selected` in again and reads it anew.
    static void reloadSelected(theLwConnection *selected);

    // Controller command: take over the changes of the member database.
    static constexpr int takeOverChanges = 2;
    // Overall limit of unifyAll, in seconds (scaled in tests).
    static constexpr int unifyAllLimitSeconds = 300;
};
