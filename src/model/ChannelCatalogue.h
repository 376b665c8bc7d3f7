#pragma once

#include <string_view>

namespace velkor {

// The two beacon kinds; each has its own record table.
enum class RecordKind { Kind0 = 0, Kind1 = 1 };

inline constexpr int kChannelCount = 84;
inline constexpr int kFirstKind1Channel = 36;

// The fixed list of the 84 telemetry channels. A channel is always named by its number;
// captions are for display only and are not unique (channels 0 and 2 share one).
class ChannelCatalogue {
public:
    static bool IsValid(int channel) { return channel >= 0 && channel < kChannelCount; }
    // Caption and unit of a channel; the empty text for a number outside 0..83.
    static std::string_view Caption(int channel);
    // The unit may be empty, or a single blank (channels 45 to 49), which is not the same.
    static std::string_view Unit(int channel);
    static RecordKind TableOf(int channel) {
        return channel < kFirstKind1Channel ? RecordKind::Kind0 : RecordKind::Kind1;
    }
};

} // namespace velkor
