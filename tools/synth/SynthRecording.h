#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::synth {

using Bytes = std::vector<std::uint8_t>;

// What a generated recording holds.
struct SynthOptions {
    std::uint64_t seed = 1;           // same seed and options, same bytes
    int kind0Beacons = 60;            // beacons of each kind, spread over the passes
    int kind1Beacons = 30;
    int passes = 1;                   // ground-station passes; time jumps ~one orbit between them
    std::int64_t startUnixTime = 1773482400; // reception time of the first frame (2026-03-14 10:00:00 UTC)
    bool noise = false;               // other frames, FEND runs, stray FESC bytes, an unclosed tail
    std::uint64_t fillerBytes = 0;    // other stations' frames added until the file holds about this many bytes
};

// A whole recording: timestamp frames ("YYYY-MM-DD HH:MM:SSZ") before beacons, both beacon
// kinds on a plausible cadence, values that move like a real satellite's.
Bytes MakeRecording(const SynthOptions& options);

// Building blocks, for tests and tools.
// One KISS frame: FEND, the body escaped (C0 -> DB DC, DB -> DB DD), FEND.
void AppendKissFrame(Bytes& out, std::span<const std::uint8_t> body);
Bytes KissFrame(std::span<const std::uint8_t> body);
// The body of a text timestamp frame: command byte 9, then the text.
Bytes TimestampBody(std::string_view text);
// Bodies of beacons: command byte 0, then a payload of 96 (kind 0) or 136 (kind 1) bytes of
// zeros whose byte 4 is the kind; callers poke their fields in with PutLE.
Bytes Kind0Body();
Bytes Kind1Body();
// Writes value little-endian into width bytes of body at payload offset (body index offset + 1).
void PutLE(Bytes& body, int payloadOffset, int width, std::uint64_t value);

} // namespace velkor::synth
