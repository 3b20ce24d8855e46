#pragma once

#include <cstddef>
#include <string_view>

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

// A cursor over a body or fragment for a direct scan: the steps both scans share. A scan builds
// its text reading on top (m_at, m_end).
template <typename Char> class Cursor {
public:
    using View = std::basic_string_view<Char>;

    Cursor(const Char *at, const Char *end) : m_at(at), m_end(end) {}

    bool atEnd() const { return m_at == m_end; }

    // Steps over `text` when it comes next.
    bool skip(View text) {
        if (m_end - m_at < std::ptrdiff_t(text.size()) || View(m_at, text.size()) != text)
            return false;
        m_at += text.size();
        return true;
    }

    // Whitespace between elements (the XML reader reports it as text that no scan keeps).
    void skipSpace() {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\t' || *m_at == '\r'))
            ++m_at;
    }

    // A name as nameEnd() reads it; empty when there is none.
    View name() {
        const Char *from = m_at;
        m_at = nameEnd(m_at, m_end);
        return View(from, std::size_t(m_at - from));
    }

protected:
    const Char *m_at;
    const Char *m_end;
};

} // namespace LwXmlText
