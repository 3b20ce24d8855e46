#pragma once

#include <cstdio>
#include <cstdlib>

// Aborts the run when an invariant of a parser's result does not hold; libFuzzer then keeps the
// input as a crash case.
#define LW_FUZZ_CHECK(condition)                                                                   \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "invariant failed: %s (%s:%d)\n", #condition, __FILE__,           \
                         __LINE__);                                                                \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
