#pragma once

#include "archive/BeaconTime.h"
#include "model/Bytes.h"
#include "model/ChannelCatalogue.h"
#include "model/StationLocation.h"
#include "model/TelemetryRecord.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velkor {

// One reception of a beacon on its way into the archive: the frame body as it came (the
// source of truth), where it stood in its source, and what the load's layouts make of it.
struct ArchivedBeacon {
    RecordKind kind = RecordKind::Kind0;
    Bytes body;               // command byte and payload, unescaped
    std::uint64_t key = 0;    // BeaconKey of body
    std::uint64_t offset = 0; // of the frame's first byte in its source
    BeaconTime time;          // the time this reception gives the beacon
    TelemetryRecord record;   // decoded: RxTime is the reception time text as received
    // Who heard it and where, when the source tells: a station's callsign (empty when
    // unknown, when the source's own name is all there is) and its location.
    std::string station;
    std::optional<StationLocation> location;
};

// What a batch did to the archive.
struct BatchCounts {
    std::size_t newBeacons = 0; // beacons the archive did not hold yet
    std::size_t duplicates = 0; // receptions of beacons it held already
};

} // namespace velkor
