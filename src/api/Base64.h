#pragma once

#include <string>

// Decoder of the standard Base64 alphabet ("A"-"Z", "a"-"z", "0"-"9", "+", "/"). Stateless.
class Base64 {
public:
    virtual ~Base64() = default;

    static const char *const alphabet;

    // Decodes groups of four characters. Decoding stops at the first "=" or at the first
    // character outside the alphabet (so a line break ends the data). A trailing group of two or
    // three characters yields one or two bytes; a lone trailing character yields nothing.
    static std::string decode(const std::string &text);
};
