#pragma once

class LockFleet;
class LockRows;
class OperationRunner;
class lwTreeWidgetItem;

// "Löschen" on a lock user row: the lock user is deactivated on its lock, after a question.
class MemberDeletion {
public:
    static void deactivateLockUser(LockFleet &fleet, OperationRunner &runner, LockRows &rows,
                                   lwTreeWidgetItem *row);
};
