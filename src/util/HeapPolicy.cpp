#include "HeapPolicy.h"

#include <cstdlib> // defines __GLIBC__ on the C library it names

#ifdef __GLIBC__
#include <malloc.h>
#endif

void HeapPolicy::apply() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
}
