/*
 * Turns a timestamp frame's body, after its first byte, into milliseconds since the epoch, from a
 * binary or a text payload.
 */
#include "share/ShareReceptionTime.h"

#include "model/DateTimeText.h"

#include <string>

namespace velkor {

std::optional<std::int64_t> ShareReceptionMs(ByteView timestampBody) {
    constexpr std::size_t kTextLength = 19;
    const ByteView payload = timestampBody.empty() ? timestampBody : timestampBody.subspan(1);
    if (payload.size() == 8 && payload[0] == 0 && payload[1] == 0) {
        std::int64_t milliseconds = 0;
        // Each byte is shifted in from the right, so the eight bytes read big-endian.
        for (const std::uint8_t byte : payload)
            milliseconds = milliseconds << 8 | byte;
        return milliseconds;
    }
    if (payload.size() < kTextLength)
        return std::nullopt;
    std::string text(reinterpret_cast<const char*>(payload.data()), kTextLength);
    // Only the first 19 characters are read; a 'T' at index 10 becomes a space, so both forms
    // parse alike.
    if (text[10] == 'T')
        text[10] = ' ';
    const std::optional<std::int64_t> seconds = ParseUtcDateTimeText(text);
    if (!seconds)
        return std::nullopt;
    return *seconds * 1000;
}

} // namespace velkor
