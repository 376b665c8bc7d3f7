#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace velkor {

// The KISS TCP ports that ground-station modems serve by default, for a picker.
struct EndpointPreset {
    std::uint16_t port;
    std::string_view name;
};

// 8001 Dire Wolf, 8100 soundmodem / satellite demodulators, 8105 QtSoundModem.
std::span<const EndpointPreset> EndpointPresets();

} // namespace velkor
