#pragma once

#include "archive/ArchiveResult.h"
#include "archive/TelemetryArchive.h"

#include <nlohmann/json.hpp>

namespace velkor::dashboard {

// /api/stations: every station that gave the archive beacons, by name, with its beacons,
// receptions, first and last reception and latest location.
ArchiveResult<nlohmann::json> StationsAnswer(TelemetryArchive& archive);

} // namespace velkor::dashboard
