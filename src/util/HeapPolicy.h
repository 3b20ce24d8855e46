#pragma once

// How the heap serves the console's threads, set once at the start of the process before any
// other thread runs. By default every thread that allocates gets a heap arena of its own, and
// memory freed in one arena is reused only by that arena's threads: a fleet's start-up opens
// thousands of connections and reads hundreds of thousands of members on the network and
// worker threads, frees their buffers there, and the rows built on the GUI thread then take new
// memory instead (hundreds of megabytes for a fleet of thousands). With one arena for all
// threads, freed memory serves whoever allocates next. The console has a handful of threads
// that mostly wait, so they seldom contend for it. Freed memory is kept for reuse rather than
// handed back to the kernel and faulted in again on the next large load.
class HeapPolicy {
public:
    static void apply();
};
