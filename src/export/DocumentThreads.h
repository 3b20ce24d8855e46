#pragma once

class QThreadPool;

// The threads that write export documents (PDF, HTML, CSV). Laying out and printing a document
// fills caches that Qt keeps per thread (font engines, glyphs, shaping tables) and frees only
// when the thread ends. On the shared pool, whose threads the polling never lets go idle, every
// PDF written added some hundred kilobytes to them for as long as the console ran. A thread of
// this pool ends as soon as it has nothing more to write, and its caches with it.
class DocumentThreads {
public:
    static QThreadPool *pool();
};
