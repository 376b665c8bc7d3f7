/*
 * Reads 1-, 2- and 4-byte little-endian integers from frame cells as doubles, and turns a 32-bit
 * seconds count into UTC date-time text. The fixed-width readers copy cells into a small array and
 * pass it to ReadLittleEndian as bytes 1 to Width.
 */
#include "decode/FieldReaders.h"

#include "model/DateTimeText.h"

#include <array>
#include <cmath>

namespace velkor {
namespace {

template <int Width>
double ReadField(const FrameBuffer& frame, int cell, bool isUnsigned) {
    std::array<std::uint8_t, Width> scratch{};
    for (int i = 0; i < Width; ++i)
        scratch[static_cast<std::size_t>(i)] = frame.Cell(cell + i);
    return ReadLittleEndian(scratch, 1, Width, isUnsigned);
}

} // namespace

double ReadLittleEndian(std::span<const std::uint8_t> bytes, int first, int last, bool isUnsigned) {
    // An empty or out-of-range span of byte numbers gives 0.0 instead of reading past the bytes.
    if (first < 1 || last < first || static_cast<std::size_t>(last) > bytes.size())
        return 0.0;
    auto byteAt = [&](int number) {
        return static_cast<double>(bytes[static_cast<std::size_t>(number - 1)]);
    };
    double result = byteAt(first);
    double weight = 1.0;
    for (int i = first + 1; i <= last; ++i) {
        weight *= 256.0;
        const double byte = byteAt(i);
        // Example, signed bytes 0x34 then 0xFF: 52 + (255 - 256) * 256 = -204.
        if (i == last && !isUnsigned && byte > 127.0)
            result += (byte - 256.0) * weight;
        else
            result += byte * weight;
    }
    return result;
}

double ReadU8(const FrameBuffer& frame, int cell) {
    return frame.Cell(cell);
}
double ReadU16(const FrameBuffer& frame, int cell) {
    return ReadField<2>(frame, cell, true);
}
double ReadS16(const FrameBuffer& frame, int cell) {
    return ReadField<2>(frame, cell, false);
}
double ReadU32(const FrameBuffer& frame, int cell) {
    return ReadField<4>(frame, cell, true);
}

std::string UnixTimeText(double seconds) {
    // The negated range test also rejects NaN; a fractional count gives the empty text too.
    if (!(seconds >= 0.0 && seconds <= 4294967295.0) || std::floor(seconds) != seconds)
        return {};
    return UtcDateTimeText(static_cast<std::int64_t>(seconds));
}

} // namespace velkor
