#pragma once

#include "model/StationLocation.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velkor {

// What one receiving station gave the archive.
struct StationSummary {
    std::string station;                     // its callsign, or the source's name when no callsign came
    std::int64_t beacons = 0;                // distinct beacons it heard
    std::int64_t receptions = 0;             // all its receptions, repeats too
    std::optional<std::int64_t> first, last; // UTC seconds of its first and last reception
    std::optional<StationLocation> location; // the latest one known
};

} // namespace velkor
