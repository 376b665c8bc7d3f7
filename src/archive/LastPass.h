#pragma once

#include "archive/TelemetryArchive.h"

#include <cstdint>
#include <optional>

namespace velkor {

// The UTC time of the first beacon of the last pass: the beacons of the kind after the last
// silence longer than gapSeconds, up to the kind's last beacon. nullopt when the archive holds
// no beacon of the kind. Reads backwards in growing windows, so a long archive costs about
// one pass, not its whole length.
ArchiveResult<std::optional<std::int64_t>> LastPassStart(TelemetryArchive& archive, RecordKind kind,
                                                         std::int64_t gapSeconds);

} // namespace velkor
