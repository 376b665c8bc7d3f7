#pragma once

#include "model/Bytes.h"

#include <string>

namespace velkor {

// The KISS command byte of a timestamp frame, whose payload is the reception time of the
// frame after it.
inline constexpr std::uint8_t kTimestampCommand = 9;

// The reception time a timestamp frame's body gives: an 8-byte payload that starts with two
// zero bytes is Unix milliseconds, big-endian, written "YYYY-MM-DD HH:MM:SS" in UTC; any other
// payload is text, one byte per character, of which the first 19 characters count.
std::string ReceptionTimeText(ByteView timestampBody);

} // namespace velkor
