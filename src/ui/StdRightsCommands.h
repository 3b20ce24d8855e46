#pragma once

class lwStudioMainForm;

// The standard rights template, and the commands that make the lock systems' controllers
// take over changes of their member databases or log a lock system in again.
class StdRightsCommands {
public:
    // Opens the template dialog.
    static void editTemplate(lwStudioMainForm &window);
    // Controller command 2 on the selected lock system, then its members are read anew.
    static void unifySelected(lwStudioMainForm &window);
    // Controller command 2 on every online lock system at once; waits for all of them (at
    // most 300 s) with the event loop turning. Its tool button is disabled meanwhile.
    static void unifyAll(lwStudioMainForm &window);
    // Logs the selected lock system in again and reads it anew.
    static void reloadSelected(lwStudioMainForm &window);

    // Controller command: take over the changes of the member database.
    static constexpr int takeOverChanges = 2;
    // Overall limit of unifyAll, in seconds (scaled in tests).
    static constexpr int unifyAllLimitSeconds = 300;
};
