#pragma once

class lwStudioMainForm;
class lwTreeWidgetItem;

// "Löschen" in the lock tree: a lock user is deactivated on its lock (after a question); a lock
// system, its status row or its "Benutzer" row removes the lock system from the console.
class MemberDeletion {
public:
    static void deleteSelected(lwStudioMainForm &window);
    static void deactivateLockUser(lwStudioMainForm &window, lwTreeWidgetItem *row);
};
