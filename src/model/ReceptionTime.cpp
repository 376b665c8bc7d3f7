#include "model/ReceptionTime.h"

#include "model/DateTimeText.h"

#include <algorithm>

namespace velkor {

std::string ReceptionTimeText(ByteView timestampBody) {
    constexpr std::size_t kTextLength = 19;
    const ByteView payload = timestampBody.empty() ? timestampBody : timestampBody.subspan(1);
    // Two zero bytes in front tell the binary form from text, which never starts with NUL.
    if (payload.size() == 8 && payload[0] == 0 && payload[1] == 0) {
        std::uint64_t milliseconds = 0;
        for (const std::uint8_t byte : payload)
            milliseconds = milliseconds << 8 | byte;
        return UtcDateTimeText(static_cast<std::int64_t>(milliseconds / 1000));
    }
    return std::string(reinterpret_cast<const char*>(payload.data()), std::min(payload.size(), kTextLength));
}

} // namespace velkor
