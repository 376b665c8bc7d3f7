#pragma once

#include "archive/ArchiveResult.h"
#include "archive/TelemetryArchive.h"
#include "dashboard/RequestParameters.h"
#include "limits/LimitSet.h"

#include <nlohmann/json.hpp>

namespace velkor::dashboard {

// A silence longer than this is drawn as a gap, as the History window draws it.
inline constexpr std::int64_t kChartGapSeconds = 300;

// /api/chart: the archive's chart query for one channel (min/max decimated to the columns),
// with the range it covers, the channel's limit lines and the gap length. A missing from or to
// is the first or last beacon of the channel's kind.
ArchiveResult<nlohmann::json> ChartAnswer(TelemetryArchive& archive, const LimitSet& limits,
                                          const ChartParameters& request);

} // namespace velkor::dashboard
