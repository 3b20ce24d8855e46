#include "HeapPolicy.h"

#include <cstdlib> // defines __GLIBC__ on the C library it names

#ifdef __GLIBC__
#include <malloc.h>
#endif

void HeapPolicy::apply() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
    // Freed memory stays in the heap for the next allocation instead of going back to the
    // kernel, which faults it in again page by page. By default glibc hands the heap's free top
    // back once it exceeds a threshold that moves with the largest mapped block freed so far, so
    // whether a reload pays thousands of page faults depends on the data's size and on what was
    // freed before: an import of 50,000 staff paid some 3,000 on each repeat, 25,000 none.
    // These are the values glibc's own adjustment settles at for blocks of up to 32 MB, set from
    // the start.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}
