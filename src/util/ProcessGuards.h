#pragma once

// What the process sets for itself first thing, before any secret exists and before any other
// thread runs:
//  - no core dumps: a core file would hold the administrator's password and the lock systems'
//    sessions;
//  - a write past the file size limit fails with EFBIG instead of killing the process with
//    SIGXFSZ, so the audit trail can hold its entries back and say so, in the middle of a
//    release as anywhere else.
class ProcessGuards {
public:
    static void apply();
};
