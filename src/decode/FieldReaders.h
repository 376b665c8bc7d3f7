#pragma once

#include "model/FrameBuffer.h"

#include <cstdint>
#include <span>
#include <string>

namespace velkor {

// Little-endian integer from bytes numbered from 1 (bytes[0] is number 1), numbers first to
// last. Only the top byte carries the sign when isUnsigned is false. Exact in a double for
// every field up to 32 bits.
double ReadLittleEndian(std::span<const std::uint8_t> bytes, int first, int last, bool isUnsigned);

// Fields of the current frame, by cell number (payload byte p lies in cell p + 2).
double ReadU8(const FrameBuffer& frame, int cell);
double ReadU16(const FrameBuffer& frame, int cell);
double ReadS16(const FrameBuffer& frame, int cell);
double ReadU32(const FrameBuffer& frame, int cell);

// A beacon's time field (seconds since 1970, UTC) as "YYYY-MM-DD HH:MM:SS", for the whole
// unsigned 32-bit range; the empty text for anything else.
std::string UnixTimeText(double seconds);

} // namespace velkor
