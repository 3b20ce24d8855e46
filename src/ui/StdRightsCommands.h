#pragma once

class LockFleet;
class LockRows;
class OperationRunner;
class QWidget;
struct theLwConnection;

// The standard rights template, and the commands that make the lock systems' controllers
// take over changes of their member databases or log a lock system in again.
class StdRightsCommands {
public:
    // Opens the template dialog.
    // The standard rights template dialog; `systems` prove a second person when saving the
    // template is under dual control.
    static void editTemplate(QWidget *parent, const QList<theLwConnection *> &systems);
    // Controller command 2 on the lock system `selected`, then its members are read anew.
    static void unifySelected(OperationRunner &runner, LockRows &rows, theLwConnection *selected);
    // Controller command 2 on every online lock system whose row is not greyed, all at once;
    // the answers are awaited together (at most 300 s). Its tool button `trigger` is disabled
    // meanwhile.
    static void unifyAll(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                         QWidget *trigger);
    // Logs the lock system `selected` in again and reads it anew.
    static void reloadSelected(OperationRunner &runner, LockRows &rows, theLwConnection *selected);
};
