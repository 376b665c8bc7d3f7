#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::synth {

using Bytes = std::vector<std::uint8_t>;

// What a generated recording holds.
struct SynthOptions {
    // Same seed and options, same bytes, on every platform.
    std::uint64_t seed = 1;
    // Beacons of each kind, spread evenly over the passes.
    int kind0Beacons = 60;
    int kind1Beacons = 30;
    // Ground-station passes of about ten minutes; time jumps about one orbit between them.
    int passes = 1;
    // Reception time of the first frame (here 2026-03-14 10:00:00 UTC).
    std::int64_t startUnixTime = 1773482400;
    // Junk before some beacons: frames with other command bytes or lengths, kind bytes that
    // do not match, runs of FEND, stray FESC bytes; and an unclosed frame at the end. The
    // beacons themselves stay byte for byte as without noise.
    bool noise = false;
    // Other stations' frames (a busy shared channel), spread over the recording's time
    // until the file holds about this many bytes; the beacon counts stay as requested.
    std::uint64_t fillerBytes = 0;
};

// A whole recording: a text timestamp frame ("YYYY-MM-DD HH:MM:SSZ") before every beacon
// and every other station's frame, both beacon kinds on a plausible cadence within each pass, and values that
// move like a real satellite's: power over sunlit and eclipse parts of a ~95-minute orbit, slowly drifting
// temperatures, clocks near the reception time, counters that only grow, and a restart now and then (at least
// one when there are two passes or more).
Bytes MakeRecording(const SynthOptions& options);

// Takes the next bytes of a recording; false stops the writing (the sink keeps why).
using ByteSink = std::function<bool(std::span<const std::uint8_t>)>;
// The same recording handed to sink as it is made, a block of about a megabyte at a time:
// memory stays within a few blocks however large fillerBytes is. False when the sink
// stopped it.
bool WriteRecording(const SynthOptions& options, const ByteSink& sink);

// Building blocks, for tests and tools.
// One KISS frame: FEND, the body escaped (C0 -> DB DC, DB -> DB DD), FEND.
void AppendKissFrame(Bytes& out, std::span<const std::uint8_t> body);
Bytes KissFrame(std::span<const std::uint8_t> body);
// The body of a text timestamp frame: command byte 9, then the text.
Bytes TimestampBody(std::string_view text);
// A whole timestamp frame for a reception time in seconds since 1970 (UTC), as ground
// stations write it: the text "YYYY-MM-DD HH:MM:SSZ".
void AppendTimestampFrame(Bytes& out, std::int64_t unixTime);
// Bodies of beacons: command byte 0, then a payload of 96 (kind 0) or 136 (kind 1) bytes of
// zeros whose byte 4 is the kind; callers poke their fields in with PutLE.
Bytes Kind0Body();
Bytes Kind1Body();
// True when the dispatcher would take body for a beacon: a payload of 96 bytes whose byte 4
// is 0, or of 136 bytes whose byte 4 is 1, whatever the command byte.
bool IsBeaconShaped(std::span<const std::uint8_t> body);
// Writes value little-endian into width bytes of body at payload offset (body index offset + 1).
void PutLE(Bytes& body, int payloadOffset, int width, std::uint64_t value);

} // namespace velkor::synth
