#pragma once

#include "model/Bytes.h"
#include "model/ChannelCatalogue.h"
#include "share/ShareSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velkor::test {

// 2026-12-13 10:20:30.750 UTC
inline constexpr std::int64_t kMorningMs = 1'797'157'230'750;

// A beacon body of the kind (KISS command byte 0, then 96 or 136 payload bytes with the kind
// in payload byte 4); number goes into payload bytes 8 to 11, so that beacons differ.
Bytes Beacon(RecordKind kind, std::uint32_t number);
// A timestamp frame's body: 8 bytes of milliseconds, or a text.
Bytes MsTimestamp(std::int64_t ms);
Bytes TextTimestamp(const std::string& text);
// A frame of another station: an AX.25-like text frame, no beacon.
Bytes OtherStationFrame();
// The bodies as one KISS byte stream, escaped.
Bytes KissStream(const std::vector<Bytes>& bodies);
// A recording of count beacons (kinds alternating, numbered from first), each after a
// timestamp frame of 8 bytes, a second apart from startMs.
Bytes RecordingOfBeacons(std::uint32_t count, std::int64_t startMs, std::uint32_t first = 0);
// The payload as the SiDS "frame" field: upper-case hexadecimal.
std::string FrameField(const Bytes& body);

// A station that shares with servers, with an outbox at outbox and short waits: 100 ms
// before the first retry, at most 1 s, a 2 s timeout.
ShareSettings StationSettings(std::vector<std::string> servers, const std::string& outbox);

} // namespace velkor::test
