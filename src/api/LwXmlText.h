#pragma once

#include <cstddef>

// What the direct scans of plain XML (LwReplyDocument on the reply's bytes, LwRowDecoder on the
// row fragment's characters) accept as a name and as a reference. Everything else sends the
// text to the XML reader, so these only need to recognise the plain form, never to report errors.
namespace LwXmlText {

// The end of the ASCII name that starts at `at`: a letter or '_', then letters, digits, '_', '-',
// '.'. Returns `at` when there is none there. Names beginning with "xml" (reserved) and names
// with ':' (namespaces) are left to the XML reader.
template <typename Char> const Char *nameEnd(const Char *at, const Char *end) {
    const auto letter = [](Char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const Char *from = at;
    if (at == end || !(letter(*at) || *at == '_'))
        return from;
    ++at;
    while (at != end &&
           (letter(*at) || (*at >= '0' && *at <= '9') || *at == '_' || *at == '-' || *at == '.'))
        ++at;
    if (at - from >= 3 && (from[0] | 0x20) == 'x' && (from[1] | 0x20) == 'm' &&
        (from[2] | 0x20) == 'l')
        return from;
    return at;
}

// The character a predefined entity reference starting at `at` (on its '&') stands for, with
// the reference's length in `length`; 0 for anything else (character references included).
template <typename Char> char reference(const Char *at, const Char *end, std::ptrdiff_t *length) {
    static constexpr struct {
        const char *text;
        char character;
    } known[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto &entry : known) {
        std::ptrdiff_t n = 0;
        while (entry.text[n] != '\0' && at + n != end && at[n] == Char(entry.text[n]))
            ++n;
        if (entry.text[n] == '\0') {
            *length = n;
            return entry.character;
        }
    }
    return 0;
}

} // namespace LwXmlText
