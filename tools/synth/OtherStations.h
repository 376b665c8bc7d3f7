#pragma once

#include "SynthRandom.h"
#include "SynthRecording.h"

#include <cstdint>

namespace velkor::synth {

// Frames of other stations on a busy shared channel: AX.25 UI frames with position,
// weather, telemetry, status and message texts, and other satellites' binary telemetry.
// No frame is ever shaped like a Velkor24 beacon.
class OtherStations {
public:
    explicit OtherStations(std::uint64_t seed)
        : rng_(seed) {}

    // The body of the next frame heard (KISS command byte first).
    Bytes NextFrame();

private:
    Bytes TextFrame();
    Bytes BinaryFrame();
    std::string InfoText();
    void AppendAddress(Bytes& body, const char* callsign, int ssid, bool last);

    SynthRandom rng_;
};

} // namespace velkor::synth
