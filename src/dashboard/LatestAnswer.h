#pragma once

#include "archive/ArchiveResult.h"
#include "archive/TelemetryArchive.h"
#include "limits/LimitSet.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace velkor::dashboard {

// /api/latest: for each beacon kind its newest beacon (time, receptions, the start of the
// last pass) and every channel of it with the window's number text and limit level; the
// window's pages; now and the limits' no-beacon time, so the page can tell how long ago.
ArchiveResult<nlohmann::json> LatestAnswer(TelemetryArchive& archive, const LimitSet& limits,
                                           std::int64_t now);

// The silence that ends a pass, as the History window counts passes.
inline constexpr std::int64_t kPassGapSeconds = 20 * 60;

} // namespace velkor::dashboard
