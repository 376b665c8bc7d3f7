/*
 * Lists three default KISS TCP ports with modem names; the static table outlives each call, so the
 * returned span stays valid.
 */
#include "live/EndpointPresets.h"

#include <array>

namespace velkor {

std::span<const EndpointPreset> EndpointPresets() {
    static constexpr std::array<EndpointPreset, 3> presets{{
        {8001, "Dire Wolf"},
        {8100, "soundmodem / satellite demodulators"},
        {8105, "QtSoundModem"},
    }};
    return presets;
}

} // namespace velkor
