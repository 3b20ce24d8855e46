#pragma once

#include "CommandSlot.h"

#include <QtGlobal>

#include <memory>

struct theLwConnection;

// A request an operation sent to one lock system without waiting for its answer, with the
// system's slot, held until the answer is taken.
struct SentCommand {
    theLwConnection *record;
    quint64 request;
    std::unique_ptr<CommandSlot> slot;
};
