#pragma once

#include "HttpRequest.h"

#include <QByteArray>

// Incremental HTTP/1.1 request parser: bytes go in as they arrive, complete requests come out in
// order. Sizes are bounded so a hostile peer cannot make the stand-in buffer without limit.
class HttpRequestParser {
public:
    enum Result { NeedMore = 0, Complete = 1, Malformed = -1 };

    static constexpr int MaxHeaderBytes = 64 * 1024;
    static constexpr int MaxBodyBytes = 1024 * 1024;

    void feed(const QByteArray &bytes) { buffer_ += bytes; }

    // Takes the next complete request out of the buffer. On Malformed, errorStatus() names the
    // HTTP status to answer with and the parser must not be used further.
    Result next(HttpRequest *out);
    int errorStatus() const { return errorStatus_; }

private:
    Result fail(int status);

    QByteArray buffer_;
    int errorStatus_ = 0;
};
