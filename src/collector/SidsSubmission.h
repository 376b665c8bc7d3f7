#pragma once

#include "model/Bytes.h"
#include "model/ChannelCatalogue.h"
#include "model/StationLocation.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace velkor {

// The fields of a submission's form, by name, as many times as each came.
using SidsForm = std::multimap<std::string, std::string>;

// One beacon reception a station reports: the frame body rebuilt with the KISS command byte
// that SiDS leaves out, who heard it and where, and when.
struct SidsSubmission {
    RecordKind kind = RecordKind::Kind0;
    Bytes body; // command byte and payload, as a recording holds it
    std::string station;
    StationLocation location;
    std::int64_t receptionTime = 0; // UTC seconds; the fraction of the timestamp is dropped
};

// A submission, or the one line that says why it is refused.
struct ParsedSubmission {
    std::optional<SidsSubmission> submission;
    std::string refusal;
};

// The command byte put before a SiDS frame: a data frame on the modem's first port, as the
// decoder's recordings hold the beacons it shares.
inline constexpr std::uint8_t kSidsCommandByte = 0x00;

// Reads a station's SiDS form: noradID, source, timestamp, frame, longitude and latitude
// must be there once each (locator and version are taken as they come). The frame must be a
// beacon of either kind, the timestamp ISO 8601 UTC and, when norad is given, noradID that
// number. Every refusal names the field and quotes at most the start of what came.
ParsedSubmission ParseSidsSubmission(const SidsForm& form, std::optional<std::uint32_t> norad);

} // namespace velkor
