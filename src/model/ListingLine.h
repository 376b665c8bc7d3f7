#pragma once

#include "model/Bytes.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>

namespace velkor {

namespace detail {
// "XX " for every byte value, so that a listing line is written three characters at a time.
constexpr std::array<std::array<char, 4>, 256> MakeHexGroups() {
    constexpr char digits[] = "0123456789ABCDEF";
    std::array<std::array<char, 4>, 256> groups{};
    for (std::size_t b = 0; b < 256; ++b)
        groups[b] = {digits[b >> 4], digits[b & 15], ' ', '\0'};
    return groups;
}
inline constexpr auto kHexGroups = MakeHexGroups();
} // namespace detail

// A byte as two upper-case hexadecimal digits: 0x0A gives "0A".
inline std::string HexByte(std::uint8_t byte) {
    return std::string(detail::kHexGroups[byte].data(), 2);
}

// The length of a listing line for a body of n bytes: the count (three digits), " | ", three
// characters per byte and CR LF.
constexpr std::size_t ListingLineLength(std::size_t bodyLength) {
    return 3 + 3 + 3 * bodyLength + 2;
}

// Writes the debug listing's line for a frame body (1 to 513 bytes) at out, which has room
// for ListingLineLength(body.size()) characters: the body length minus one as three digits,
// " | ", every body byte as two hexadecimal digits and a blank, then CR LF. Returns the end.
inline char* FormatListingLine(ByteView body, char* out) {
    const std::size_t count = body.size() - 1;
    out[0] = static_cast<char>('0' + count / 100 % 10);
    out[1] = static_cast<char>('0' + count / 10 % 10);
    out[2] = static_cast<char>('0' + count % 10);
    out[3] = ' ';
    out[4] = '|';
    out[5] = ' ';
    out += 6;
    for (const std::uint8_t byte : body) {
        std::memcpy(out, detail::kHexGroups[byte].data(), 3);
        out += 3;
    }
    out[0] = '\r';
    out[1] = '\n';
    return out + 2;
}

} // namespace velkor
