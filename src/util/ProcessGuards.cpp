/*
 * Sets the core dump size limit to zero and ignores SIGXFSZ.
 */
#include "ProcessGuards.h"

#include <csignal>

#include <sys/resource.h>

void ProcessGuards::apply() {
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    std::signal(SIGXFSZ, SIG_IGN);
}
