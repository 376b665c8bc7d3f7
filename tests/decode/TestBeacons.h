#pragma once

#include "SynthRecording.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::test {

using synth::Bytes;

// One field of a hand-built beacon: where its bytes go, and how each output shows it.
struct FieldCase {
    int channel;
    int payloadOffset;
    int width;
    std::uint64_t raw;       // little-endian bytes as an unsigned number (two's complement for negatives)
    std::string json;        // its token in the JSON values array
    std::string csvPoint;    // its CSV field with "."
    std::string csvComma;    // its CSV field with ","
    std::string reportComma; // its report value with ","
};

// Fields of the hand-built beacons; every other channel of them is 0.
const std::vector<FieldCase>& Kind0FieldCases();
const std::vector<FieldCase>& Kind1FieldCases();

// The time texts of the hand-built beacons.
inline constexpr std::string_view kKind0EpsTime = "2018-12-05 08:53:20";
inline constexpr std::string_view kKind0ComTime = "2018-12-03 10:20:30";
inline constexpr std::string_view kKind0ObcTime = "2106-02-07 06:28:15"; // the largest 32-bit time
inline constexpr std::string_view kKind1EpsTime = "2018-12-05 08:53:21";
inline constexpr std::string_view kKind1ComTime = "1970-01-01 00:00:00";
inline constexpr std::string_view kKind1ObcTime = "2018-12-03 10:20:30";

Bytes HandBuiltKind0Body();
Bytes HandBuiltKind1Body();
// Beacon bodies with all fields 0 but one channel's (channel 0 of kind 0 or 38 of kind 1).
Bytes Kind0BodyWithChannel0(std::uint16_t value);
Bytes Kind1BodyWithChannel38(std::uint32_t value);

Bytes Frame(const Bytes& body);
Bytes TimestampFrame(std::string_view text);
Bytes Concat(std::initializer_list<Bytes> parts);

// The lines of a text, each without its line end ("\r\n" or "\n").
std::vector<std::string> Lines(const std::string& text);
// The fields of one CSV line, without the empty text after its final ";".
std::vector<std::string> CsvFields(const std::string& line);

} // namespace velkor::test
