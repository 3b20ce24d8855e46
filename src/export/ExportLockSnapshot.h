#pragma once

#include "api/DvSysConfStruct.h"
#include "api/LockMember.h"
#include "api/LwLockStatus.h"

#include <QList>
#include <optional>

// What the export documents of one lock system, copied at one moment: the status block, the
// configuration record and the cached member list (none when the list was never loaded).
struct ExportLockSnapshot {
    LwStatusValues status;
    DvSysConfStruct record;
    std::optional<QList<LockMember>> members;
};
