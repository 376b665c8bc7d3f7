/*
 * Converts between byte sequences and space-separated uppercase hex text, so tests can write
 * recordings readably and print mismatches in the same form. FromHex is strict: any character that
 * is neither a hex digit nor a space, or an odd digit count, throws std::invalid_argument.
 */
#pragma once

#include "intake/KissReader.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velkor::test {

// "C0 00 DB" -> {0xC0, 0x00, 0xDB}; blanks between the pairs are optional.
inline Bytes FromHex(std::string_view hex) {
    Bytes bytes;
    // The first nibble of a pair waits here, -1 while none is pending; a nibble still pending
    // after the loop means an odd count.
    int high = -1;
    for (const char c : hex) {
        if (c == ' ')
            continue;
        int nibble = -1;
        if (c >= '0' && c <= '9')
            nibble = c - '0';
        else if (c >= 'A' && c <= 'F')
            nibble = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            nibble = c - 'a' + 10;
        if (nibble < 0)
            throw std::invalid_argument("not a hex digit in \"" + std::string(hex) + "\"");
        if (high < 0) {
            high = nibble;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | nibble));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::invalid_argument("odd number of hex digits in \"" + std::string(hex) + "\"");
    return bytes;
}

// The reverse, for readable failure messages: {0x00, 0x41} -> "00 41".
inline std::string ToHex(ByteView bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        char pair[4];
        // The buffer holds the two digits plus the terminator that snprintf always writes.
        std::snprintf(pair, sizeof pair, "%02X", byte);
        if (!text.empty())
            text += ' ';
        text += pair;
    }
    return text;
}

} // namespace velkor::test
