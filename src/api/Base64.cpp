/*
 * Decodes standard Base64 text into bytes. A table built once maps each character to its 6-bit
 * value. decode packs those values four at a time into three output bytes and stops at the first
 * character the table does not map.
 */
#include "Base64.h"

#include <array>
#include <cstdint>

const char *const Base64::alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

constexpr int8_t notInAlphabet = -1;

// Sextet value of each 8-bit character, or notInAlphabet.
std::array<int8_t, 256> makeLookup() {
    std::array<int8_t, 256> table{};
    // Every slot starts as -1, so only the 64 alphabet characters get a value.
    table.fill(notInAlphabet);
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(Base64::alphabet[i])] = static_cast<int8_t>(i);
    return table;
}

} // namespace

std::string Base64::decode(const std::string &text) {
    static const std::array<int8_t, 256> lookup = makeLookup();

    std::string out;
    // Reserves three bytes per full group plus two for a partial tail; for example, 10 characters
    // reserve 6 + 2 = 8.
    out.reserve(text.size() / 4 * 3 + 2);
    uint32_t group = 0;
    int count = 0;
    for (const char c : text) {
        const int8_t sextet = lookup[static_cast<unsigned char>(c)];
        if (sextet == notInAlphabet)
            break; // "=", a line break or any other character ends the data
        group = (group << 6) | static_cast<uint32_t>(sextet);
        if (++count == 4) {
            out.push_back(static_cast<char>((group >> 16) & 0xff));
            out.push_back(static_cast<char>((group >> 8) & 0xff));
            out.push_back(static_cast<char>(group & 0xff));
            group = 0;
            count = 0;
        }
    }
    // Two leftover characters hold 12 bits; the top 8 are one byte. For example, "QQ" gives 16 and
    // 16, so group = 1040, and 1040 >> 4 = 65. With three characters, the top 16 of 18 bits become
    // two bytes, and the low bits are dropped.
    if (count == 2) {
        out.push_back(static_cast<char>((group >> 4) & 0xff));
    } else if (count == 3) {
        out.push_back(static_cast<char>((group >> 10) & 0xff));
        out.push_back(static_cast<char>((group >> 2) & 0xff));
    }
    return out;
}
