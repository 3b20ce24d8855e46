#include "HttpResponse.h"

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    default:
        // A status without a phrase of its own gets "OK" below 400 and "Error" from 400 up, so 500
        // gives "500 Error".
        return status < 400 ? "OK" : "Error";
    }
}

} // namespace

HttpResponse HttpResponse::text(int status, const QByteArray &body) {
    HttpResponse r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = body;
    return r;
}

HttpResponse HttpResponse::html(int status, const QByteArray &body) {
    HttpResponse r;
    r.status = status;
    r.contentType = "text/html; charset=utf-8";
    r.body = body;
    return r;
}

HttpResponse HttpResponse::redirect(const QByteArray &location) {
    // The target goes into the Location header, and the HTML body repeats it as a link.
    HttpResponse r = html(302, "<html><body><a href=\"" + location + "\">weiter</a></body></html>");
    r.headers.append({"Location", location});
    return r;
}

QByteArray HttpResponse::serialize(bool keepAlive, bool headOnly) const {
    QByteArray out;
    out.reserve(body.size() + 256);
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Server: lockbox-sim\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    // Content-Length is the body's size even for HEAD, where the body itself is left out, so it
    // matches what GET would send.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\n";
    for (const auto &h : headers)
        out += h.first + ": " + h.second + "\r\n";
    // Written last, this header states the keep-alive decision the caller made for this
    // connection.
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    if (!headOnly)
        out += body;
    return out;
}
