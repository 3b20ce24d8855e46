/*
 * Wraps the texts of OperationTexts; report shows the busy text through OperationPresenter unless
 * the console is quitting or no connection is given.
 */
#include "LockBusy.h"

#include "OperationPresenter.h"
#include "ops/OperationTexts.h"
#include "util/Wait.h"

QString LockBusy::busyText() {
    return OperationTexts::busyText();
}

QString LockBusy::goneText() {
    return OperationTexts::goneText();
}

void LockBusy::report(const LockwardenConnection *connection) {
    if (Wait::quitting() || !connection)
        return;
    OperationPresenter::tell(OperationTexts::busy(connection));
}
