/*
 * Cuts complete HTTP requests off the front of a growing buffer. Each request is the header block
 * up to the blank line, then the request line and headers parsed from it, then a body of
 * Content-Length bytes. Every violation goes through fail, which records the status to answer and
 * empties the buffer. From then on, every call reports Malformed.
 */
#include "HttpRequestParser.h"

HttpRequestParser::Result HttpRequestParser::fail(int status) {
    errorStatus_ = status;
    buffer_.clear();
    return Malformed;
}

HttpRequestParser::Result HttpRequestParser::next(HttpRequest *out) {
    if (errorStatus_ != 0)
        return Malformed;
    // Tolerate empty lines between requests.
    while (buffer_.startsWith("\r\n"))
        buffer_.remove(0, 2);
    const qsizetype headerEnd = buffer_.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return buffer_.size() > MaxHeaderBytes ? fail(431) : NeedMore;
    if (headerEnd > MaxHeaderBytes)
        return fail(431);

    // Lines are split on '\n' alone; trimmed() strips the '\r' from each.
    const QList<QByteArray> lines = buffer_.left(headerEnd).split('\n');
    HttpRequest req;
    const QList<QByteArray> parts = lines.first().trimmed().split(' ');
    // "GET /x?a=1 HTTP/1.1" splits into exactly three parts. A double space yields an empty part
    // and a count other than 3, which gives 400.
    if (parts.size() != 3 || parts[0].isEmpty() || !parts[1].startsWith('/') ||
        !parts[2].startsWith("HTTP/1."))
        return fail(400);
    req.method = parts[0];
    req.target = parts[1];
    req.version = parts[2];

    const qsizetype q = req.target.indexOf('?');
    const QByteArray rawPath = q < 0 ? req.target : req.target.left(q);
    req.hasQuery = q >= 0;
    req.query = q < 0 ? QByteArray() : req.target.mid(q + 1);
    const qsizetype hash = req.query.indexOf('#');
    if (hash >= 0)
        req.query.truncate(hash);
    // Only the path is percent-decoded. query keeps its escapes and has already lost any '#'
    // fragment.
    req.path = QByteArray::fromPercentEncoding(rawPath);

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return fail(400);
        req.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }

    qsizetype bodyLength = 0;
    // header() returns the first match, so a repeated Content-Length uses its first value.
    const QByteArray lengthText = req.header("content-length");
    if (!lengthText.isEmpty()) {
        bool ok = false;
        bodyLength = lengthText.toLongLong(&ok);
        if (!ok || bodyLength < 0)
            return fail(400);
        if (bodyLength > MaxBodyBytes)
            return fail(413);
    } else if (!req.header("transfer-encoding").isEmpty()) {
        // Chunked request bodies are never sent by the console; refuse rather than guess.
        return fail(400);
    }

    // For "GET / HTTP/1.1\r\nHost: x\r\n\r\n", headerEnd is 23 and total is 27, the whole buffer.
    // A shorter buffer waits for the rest of the body.
    const qsizetype total = headerEnd + 4 + bodyLength;
    if (buffer_.size() < total)
        return NeedMore;
    req.body = buffer_.mid(headerEnd + 4, bodyLength);
    // Only this request's bytes are removed, so pipelined requests behind it stay for the next
    // call.
    buffer_.remove(0, total);
    *out = req;
    return Complete;
}
